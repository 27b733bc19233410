// The exit dialog, the menu and the simulated adverts through the real binary.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "run_binary.h"

namespace kh::test {
namespace {


// The dumps and trees a run printed, in order.
struct Output {
    // Each list keeps the order of printing, but how dumps and trees alternated is lost.
    std::vector<nlohmann::json> dumps, trees;
};

// Takes one JSON value per line and tells the two kinds apart by the key Ads: a line that has it
// is a dump, any other is a tree. A line that is not JSON makes the parser throw, which fails the
// test.
Output parse(const std::string& out) {
    Output o;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        auto j = nlohmann::json::parse(line);
        (j.contains("Ads") ? o.dumps : o.trees).push_back(std::move(j));
    }
    return o;
}

// Looks only at the direct children of the top-level clip and takes the first with this name.
double yOf(const nlohmann::json& tree, const std::string& name) {
    for (auto& c : tree["children"])
        if (c["name"] == name) return c["y"].get<double>();
    ADD_FAILURE() << "no " << name << " on the top-level clip";
    // 0 is also the position of an open dialog, so a caller cannot tell a missing clip from this
    // value; the failure recorded above is what reports it.
    return 0;
}

RunResult run(const std::string& os, const std::string& script) {
    return runKeyhole({"--headless", "--script", "-", "--data-dir", ":memory:", "--os", os}, script);
}

}  // namespace

TEST(HeadlessShell, BackKeyOnAndroidOpensTheDialogWhileTheClockCountsAndNoClosesIt) {
    auto r = run("android", std::string(kToMain) +
                                "wait 2000\nkey back\nwait 900\ndump\ntree\nwait 3000\ndump\n"
                                // The exit advert lies over the dialog: closed first, as a player does.
                                "ads close\nclick ext_level/exNo\ndump\ntree\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Output o = parse(r.out);
    // The counts are asserted before indexing, since reading a vector past its end is undefined.
    ASSERT_EQ(o.dumps.size(), 3u);
    ASSERT_EQ(o.trees.size(), 2u);
    EXPECT_EQ(o.dumps[0]["Ads"]["isBackground"], true);
    // At 0 the dialog lies over the stage; closed, it is parked at -800.
    EXPECT_EQ(yOf(o.trees[0], "ext_level"), 0);
    // Compares with the first dump and not with a fixed number, so the seconds spent before the
    // dialog opened do not matter. The 3000 ms between the two dumps make the 3.
    EXPECT_EQ(o.dumps[1]["Ads"]["timerunss"].get<int>(), o.dumps[0]["Ads"]["timerunss"].get<int>() + 3)
        << "the clock counts on under the dialog";
    EXPECT_EQ(o.dumps[2]["Ads"]["isBackground"], false);
    EXPECT_EQ(yOf(o.trees[1], "ext_level"), -800);
    EXPECT_EQ(o.dumps[2]["label"], "main");
}

TEST(HeadlessShell, NoDialogFromAKeyDuringPlayOnTheDefaultSystem) {
    // No --os is given, so the default system applies. The 900 ms after the key are the same as in
    // the Android test, long enough there for the dialog to reach 0.
    auto r = runKeyhole({"--headless", "--script", "-", "--data-dir", ":memory:"},
                        std::string(kToMain) + "wait 2000\nkey back\nwait 900\ndump\ntree\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Output o = parse(r.out);
    ASSERT_EQ(o.dumps.size(), 1u);
    EXPECT_EQ(o.dumps[0]["Ads"]["isBackground"], false);
    EXPECT_EQ(yOf(o.trees.at(0), "ext_level"), -800);
    EXPECT_EQ(o.dumps[0]["adverts"]["banner"], false) << "no advert outside Android";
}

TEST(HeadlessShell, AdsCommandSteersTheSimulatedService) {
    // ads fail comes before the walk to the main screen, so requests made on the way already fail.
    // The four dumps show the service failing, filling after a second, showing the advert right
    // after the back key, and closed again.
    auto r = run("android", "ads fail\n" + std::string(kToMain) +
                                "wait 2000\ndump\nads fill\nwait 1000\ndump\nkey back\ndump\nads close\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Output o = parse(r.out);
    ASSERT_EQ(o.dumps.size(), 4u);
    EXPECT_EQ(o.dumps[0]["adverts"]["banner"], false);
    EXPECT_EQ(o.dumps[0]["adverts"]["interstitialReady"], false);
    EXPECT_EQ(o.dumps[1]["adverts"]["banner"], true) << "the retries fill once adverts do";
    EXPECT_EQ(o.dumps[1]["adverts"]["interstitialReady"], true);
    EXPECT_EQ(o.dumps[2]["adverts"]["interstitialShowing"], true);
    EXPECT_EQ(o.dumps[2]["Ads"]["adStatus"], true);
    EXPECT_EQ(o.dumps[3]["adverts"]["interstitialShowing"], false);
    EXPECT_EQ(o.dumps[3]["Ads"]["adStatus"], false);

    // A bad argument stops the run with exit code 2 and the number of its line, here the first.
    auto bad = run("android", "ads maybe\ndump\n");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("line 1: ads takes fill, fail or close"), std::string::npos) << bad.err;
}

TEST(HeadlessShell, MenuAndNoNetworkNoticeThroughTheBinary) {
    auto r = run("linux", std::string(kToMain) +
                              "wait 1000\npress menubtn\nwait 5000\ndump\nclick menubg/menuClose_btn\n"
                              "network off\nwait 2000\ntree\nnetwork on\nwait 1000\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Output o = parse(r.out);
    ASSERT_EQ(o.dumps.size(), 2u);
    EXPECT_EQ(o.dumps[0]["Ads"]["gametimePause"], true);
    // One second was counted before the menu opened; the 5000 ms under the menu add nothing.
    EXPECT_EQ(o.dumps[0]["Ads"]["timerunss"], 1);
    // Stays false when there is no popUp among the children, so a missing notice fails in the same
    // way as a hidden one.
    bool noticeShown = false;
    for (auto& c : o.trees.at(0)["children"])
        if (c["name"] == "popUp") noticeShown = c["visible"].get<bool>();
    EXPECT_TRUE(noticeShown);
    // The two seconds without a network are not counted, and the second after its return takes the
    // clock from 1 to 2.
    EXPECT_EQ(o.dumps[1]["Ads"]["timerunss"], 2);
    EXPECT_EQ(o.dumps[1]["MyVar"]["monVal"], false);
}

}  // namespace kh::test
