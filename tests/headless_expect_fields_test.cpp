// An expect line makes only the part of the dump on its path: what it sees
// there, and what it says of a path that is not there, must be what the whole
// dump shows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "game_fixture.h"
#include "headless/session.h"
#include "run_binary.h"
#include "script/expect.h"

namespace kh::test {
namespace {

// On the first wall holding the ledger page: the record's lists are not
// empty, a sound was played, the adverts have started.
std::unique_ptr<HeadlessSession> gameOnTheFirstWall() {
    auto session = std::make_unique<HeadlessSession>(SessionOptions{.dataDir = ":memory:"}, realContent());
    std::istringstream script(std::string(kToMain) +
                              "wait 100\nclick holder/dor/d1\nwait 100\npress holder/dor/m1/pickup_29/pt2\nwait 500\n");
    std::ostringstream out, err;
    EXPECT_EQ(session->run(script, out, err), 0) << err.str();
    return session;
}

std::string expectError(HeadlessSession& session, const std::string& line) {
    std::ostringstream out;
    try {
        session.command(line, out);
    } catch (const ScriptError& e) {
        return e.what();
    }
    return "";
}

TEST(HeadlessExpect, SeesAtItsPathWhatTheWholeDumpShows) {
    auto session = gameOnTheFirstWall();
    // A dump reports the sounds since the last one; from the second on, the
    // expects after it see what it shows.
    ASSERT_NE(session->dump()["sounds"], nlohmann::json::array());
    const nlohmann::json whole = session->dump();
    ASSERT_EQ(whole["MyVar"]["array"], nlohmann::json::array({29}));
    const char* paths[] = {"label",          "frame",          "time_ms",          "input_enabled",
                           "MyVar",          "MyVar.array",    "MyVar.array.0",    "MyVar.PuzzleArr",
                           "MyVar.ObjArr.5", "MyVar.lastFrame", "Ads",             "Ads.timerunss",
                           "sounds",         "urls_opened",    "adverts.banner",   "adverts"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        const nlohmann::json& value = script::valueAt(whole, path);
        EXPECT_EQ(expectError(*session, std::string("expect ") + path + " " + value.dump()), "");
        // And a wrong value is told against the same actual one.
        nlohmann::json wrong = nlohmann::json::array({"not", value});
        EXPECT_EQ(expectError(*session, std::string("expect ") + path + " " + wrong.dump()),
                  "expected " + shortQuote(path) + " to be " + shortQuote(wrong.dump()) + ", it is " +
                      shortQuote(value.dump()));
    }
}

TEST(HeadlessExpect, APathThatIsNotThereIsToldAsOnTheWholeDump) {
    auto session = gameOnTheFirstWall();
    session->dump();
    const nlohmann::json whole = session->dump();
    const char* paths[] = {"Score", "MyVar.Nope", "MyVar.array.3", "MyVar.array.x", "label.x",
                           "Ads.0", "adverts.banner.on", "sounds.0", "MyVar.lastFrame.1"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        std::string onWhole;
        try {
            script::valueAt(whole, path);
        } catch (const ScriptError& e) {
            onWhole = e.what();
        }
        ASSERT_FALSE(onWhole.empty());
        EXPECT_EQ(expectError(*session, std::string("expect ") + path + " 1"), onWhole);
    }
}

}  // namespace
}  // namespace kh::test
