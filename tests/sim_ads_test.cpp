/*
 * Drives the simulated ad service through banner and interstitial lifecycles on a clock the tests
 * advance by hand, so nothing waits in real time. The fixture registers a callback that records
 * the type and kind of each event; a test makes its calls, moves the clock past the load delay and
 * compares the record with the expected list. Loads finish through the clock, while showing,
 * closing and leaving the app raise their events at once. Two parameterised suites cover the load
 * outcomes and the states in which showing must have no effect.
 */
#include "platform/sim_ads.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <memory>

namespace kh {
namespace {

using Events = std::vector<std::pair<AdEventType, AdKind>>;

class SimAdsTest : public ::testing::Test {
protected:
    // The callback captures `this` and writes to `events`, so it is registered in the body, when
    // all members exist. Fixture tests therefore start with an initialised service, whose log
    // already holds "initialise app".
    SimAdsTest() {
        ads.initialise("app", [this](const AdEvent& e) { events.emplace_back(e.type, e.kind); });
    }
    void createAndLoad(AdKind kind) {
        if (kind == AdKind::Banner) {
            ads.createBanner("banner-unit");
            ads.loadBanner();
        } else {
            ads.createInterstitial("inter-unit");
            ads.loadInterstitial();
        }
    }
    // `clock` comes before `ads` because members are built in declaration order and `ads` takes
    // the clock in its initialiser. Destruction runs backwards, so the service goes before the
    // clock it was given.
    Scheduler clock;
    SimulatedAdService ads{clock};
    Events events;
};

// A row of the load suite. The label also becomes the end of the test's name, so it must be unique
// and made of letters, digits and underscores.
struct LoadCase {
    const char* label;
    AdKind kind;
    bool fill;
    AdEventType expected;
};
// GoogleTest finds this through argument-dependent lookup and prints the label for a failing row;
// without it the struct would be dumped as raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.label; }

class SimAdsLoadTest : public SimAdsTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SimAdsLoadTest, LoadRaisesOneOutcomeAfterTheDelay) {
    const LoadCase& c = GetParam();
    ads.setFill(c.fill);
    createAndLoad(c.kind);
    // The two advances bracket the delay: at kLoadDelayMs - 1 the record must be empty, and a
    // single millisecond more must bring the outcome.
    clock.advance(SimulatedAdService::kLoadDelayMs - 1);
    EXPECT_TRUE(events.empty()) << "no outcome before the delay";
    clock.advance(1);
    EXPECT_EQ(events, (Events{{c.expected, c.kind}}));
    // Ten further seconds give a repeated outcome the time to show up; the count must stay at one.
    clock.advance(10'000);
    EXPECT_EQ(events.size(), 1u);
    // Three of the four rows expect false here: both banner rows, since a banner never makes the
    // interstitial ready, and the interstitial without fill.
    EXPECT_EQ(ads.interstitialReady(), c.kind == AdKind::Interstitial && c.fill);
}

INSTANTIATE_TEST_SUITE_P(Cases, SimAdsLoadTest,
                         ::testing::Values(LoadCase{"banner_fill", AdKind::Banner, true, AdEventType::Loaded},
                                           LoadCase{"banner_no_fill", AdKind::Banner, false, AdEventType::Failed},
                                           LoadCase{"interstitial_fill", AdKind::Interstitial, true, AdEventType::Loaded},
                                           LoadCase{"interstitial_no_fill", AdKind::Interstitial, false,
                                                    AdEventType::Failed}),
                         [](const auto& p) { return std::string(p.param.label); });

TEST_F(SimAdsTest, BannerShowsOnlyWhenLoadedAndPlaced) {
    createAndLoad(AdKind::Banner);
    ads.placeBanner(0, 430);
    EXPECT_FALSE(ads.bannerShown()) << "placed but still loading";
    clock.advance(SimulatedAdService::kLoadDelayMs);
    EXPECT_TRUE(ads.bannerShown());
    EXPECT_EQ(ads.bannerX(), 0);
    EXPECT_EQ(ads.bannerY(), 430);
    ads.disposeBanner();
    EXPECT_FALSE(ads.bannerShown());
    ads.placeBanner(0, 0);  // no banner to place any more
    EXPECT_FALSE(ads.bannerShown());
}

TEST_F(SimAdsTest, FailedBannerIsNotShownEvenWhenPlaced) {
    ads.setFill(false);
    createAndLoad(AdKind::Banner);
    // The steps and the position match the test above, so the missing fill alone accounts for the
    // banner staying hidden.
    ads.placeBanner(0, 430);
    clock.advance(SimulatedAdService::kLoadDelayMs);
    EXPECT_FALSE(ads.bannerShown());
}

// Situations where the interstitial is not ready: showing it must do nothing.
struct NotReadyCase {
    const char* label;
    // The service and clock come in as arguments because the rows are built when the tests are
    // registered, before a fixture object exists to capture.
    std::function<void(SimulatedAdService&, Scheduler&)> setup;
};
void PrintTo(const NotReadyCase& c, std::ostream* os) { *os << c.label; }

class SimAdsNotReadyTest : public SimAdsTest, public ::testing::WithParamInterface<NotReadyCase> {};

TEST_P(SimAdsNotReadyTest, ShowDoesNothing) {
    GetParam().setup(ads, clock);
    // A setup may raise events of its own, as "load_failed" does with Failed; they are dropped so
    // that the check sees what the show call raises.
    events.clear();
    ads.showInterstitial();
    EXPECT_FALSE(ads.interstitialShowing());
    EXPECT_TRUE(events.empty());
    clock.advance(10'000);  // nor does it show later, when a pending load lands
    // The events are not compared again here: in "load_pending" the last missing millisecond has
    // passed by now, so that load has raised its own outcome.
    EXPECT_FALSE(ads.interstitialShowing());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimAdsNotReadyTest,
    ::testing::Values(
        NotReadyCase{"never_created", [](SimulatedAdService&, Scheduler&) {}},
        NotReadyCase{"created_not_loaded", [](SimulatedAdService& a, Scheduler&) { a.createInterstitial("u"); }},
        NotReadyCase{"load_pending",
                     [](SimulatedAdService& a, Scheduler& s) {
                         a.createInterstitial("u");
                         a.loadInterstitial();
                         // Stops one millisecond short of the delay, the last moment at which the
                         // load is still pending.
                         s.advance(SimulatedAdService::kLoadDelayMs - 1);
                     }},
        NotReadyCase{"load_failed",
                     [](SimulatedAdService& a, Scheduler& s) {
                         a.setFill(false);
                         a.createInterstitial("u");
                         a.loadInterstitial();
                         s.advance(SimulatedAdService::kLoadDelayMs);
                     }},
        NotReadyCase{"disposed_after_load",
                     [](SimulatedAdService& a, Scheduler& s) {
                         a.createInterstitial("u");
                         a.loadInterstitial();
                         s.advance(SimulatedAdService::kLoadDelayMs);
                         a.disposeInterstitial();
                     }},
        NotReadyCase{"replaced_after_load",
                     [](SimulatedAdService& a, Scheduler& s) {
                         a.createInterstitial("u");
                         a.loadInterstitial();
                         s.advance(SimulatedAdService::kLoadDelayMs);
                         // "u" was loaded but "v" has had no load, so readiness must not pass from
                         // the old interstitial to its replacement.
                         a.createInterstitial("v");
                     }}),
    [](const auto& p) { return std::string(p.param.label); });

TEST_F(SimAdsTest, ShowAfterLoadOpensAndCloseCloses) {
    createAndLoad(AdKind::Interstitial);
    clock.advance(SimulatedAdService::kLoadDelayMs);
    events.clear();

    ads.showInterstitial();
    EXPECT_TRUE(ads.interstitialShowing());
    EXPECT_FALSE(ads.interstitialReady()) << "a shown interstitial is used up";
    ads.showInterstitial();  // already on screen: no second Opened
    EXPECT_EQ(events, (Events{{AdEventType::Opened, AdKind::Interstitial}}));

    ads.closeInterstitial();
    EXPECT_FALSE(ads.interstitialShowing());
    ads.closeInterstitial();  // nothing showing: no second Closed
    ads.showInterstitial();   // used up: needs a new load
    // Three show calls and two close calls leave a single Opened and a single Closed, because the
    // extra calls met a state in which they do nothing.
    EXPECT_EQ(events, (Events{{AdEventType::Opened, AdKind::Interstitial}, {AdEventType::Closed, AdKind::Interstitial}}));
    EXPECT_FALSE(ads.interstitialShowing());
}

// The game discards or replaces its interstitial while one is on screen (the
// exit dialog opening beneath it does both): the one on screen stays until
// the player closes it, and only that raises Closed.
TEST_F(SimAdsTest, ShowingInterstitialStaysUntilClosedWhateverTheGameDiscards) {
    // Both passes run on the same service: the first disposes, the second replaces. The second
    // also proves that a fresh interstitial can load and show after the first was disposed of and
    // closed.
    for (bool replace : {false, true}) {
        createAndLoad(AdKind::Interstitial);
        clock.advance(SimulatedAdService::kLoadDelayMs);
        events.clear();
        ads.showInterstitial();
        if (replace) ads.createInterstitial("inter-unit");
        else ads.disposeInterstitial();
        clock.advance(10'000);
        EXPECT_TRUE(ads.interstitialShowing()) << (replace ? "replaced" : "disposed");
        EXPECT_FALSE(ads.interstitialReady());
        ads.closeInterstitial();
        EXPECT_FALSE(ads.interstitialShowing());
        EXPECT_EQ(events, (Events{{AdEventType::Opened, AdKind::Interstitial}, {AdEventType::Closed, AdKind::Interstitial}}))
            << (replace ? "replaced" : "disposed");
    }
}

TEST_F(SimAdsTest, DisposeOrReplaceDuringPendingLoadRaisesNothing) {
    for (AdKind kind : {AdKind::Banner, AdKind::Interstitial}) {
        events.clear();
        createAndLoad(kind);
        // Halfway through the delay the load is certainly pending; the ten seconds after the
        // disposal then carry the clock past the moment it would have landed.
        clock.advance(SimulatedAdService::kLoadDelayMs / 2);
        if (kind == AdKind::Banner) ads.disposeBanner();
        else ads.disposeInterstitial();
        clock.advance(10'000);
        EXPECT_TRUE(events.empty());
    }
    EXPECT_FALSE(ads.bannerShown());
    EXPECT_FALSE(ads.interstitialReady());

    // A replacement is not loaded by the old one's pending load; its own load raises once.
    ads.createInterstitial("old");
    ads.loadInterstitial();
    clock.advance(SimulatedAdService::kLoadDelayMs / 2);
    ads.createInterstitial("new");
    clock.advance(10'000);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(ads.interstitialReady());
    // The replacement gets its own load only now, with the old load's time long past, so the one
    // Loaded event can come from this call alone.
    ads.loadInterstitial();
    clock.advance(SimulatedAdService::kLoadDelayMs);
    EXPECT_EQ(events, (Events{{AdEventType::Loaded, AdKind::Interstitial}}));
}

TEST_F(SimAdsTest, LeaveAppRaisesLeftApp) {
    // No ad has been created and the clock does not move: the event is raised inside the call
    // itself.
    ads.leaveApp(AdKind::Interstitial);
    EXPECT_EQ(events, (Events{{AdEventType::LeftApp, AdKind::Interstitial}}));
}

TEST_F(SimAdsTest, LogRecordsCallsInOrder) {
    createAndLoad(AdKind::Banner);
    ads.placeBanner(0, 430.5);
    // Nothing was created to show, yet the call appears in the log, which records calls made and
    // not their effects.
    ads.showInterstitial();
    EXPECT_EQ(ads.log(), (std::vector<std::string>{"initialise app", "createBanner banner-unit", "loadBanner",
                                                   "placeBanner 0 430.5", "showInterstitial"}));
}

TEST(SimAds, PendingLoadOfDestroyedServiceIsDropped) {
    // The clock and the counter live outside the inner block so that they outlast the service; the
    // fixture cannot be used because its service and clock end together.
    Scheduler clock;
    int calls = 0;
    {
        SimulatedAdService ads(clock);
        ads.initialise("app", [&](const AdEvent&) { ++calls; });
        ads.createBanner("u");
        ads.loadBanner();
    }
    clock.advance(10'000);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace kh
