// Stores kept as one text value per name (the browser's localStorage): what
// is committed comes back exactly, a commit is one write, and a damaged value
// is reported, kept aside and never stops the game.
#include <gtest/gtest.h>

#include <sstream>

#include "game_fixture.h"
#include "platform/text_store.h"

namespace kh {
namespace {

// A list holding an empty value, both booleans, zero, a negative number, plain text and text with
// two-byte UTF-8 letters. Zero stands beside false so that a store mixing the two up would show.
// The strings are built explicitly because a bare literal is a pointer, which converts to bool as
// well.
StoreValue everyKind() {
    return ScalarList{std::monostate{}, true, false, std::int64_t{0}, std::int64_t{-7}, std::string("Done"),
                      std::string("\xc3\xa9t\xc3\xa9")};
}

TEST(TextStore, CommittedValuesOfEveryKindComeBackInANewSession) {
    // Declared outside the inner scope so that it outlives the first provider. The second provider
    // then has nothing but the device to read from.
    MemoryTextBackend device;
    {
        TextStoreProvider stores(device);
        KeyValueStore& s = stores.open("hallkey4445");
        s.set("flag", true);
        // This is 2^53 + 1, the smallest positive whole number a double cannot hold. A round trip
        // through floating point would bring back 9007199254740992.
        s.set("count", std::int64_t{9007199254740993});
        s.set("label", std::string("instrcutionpage"));
        s.set("list", everyKind());
        s.set("empty", ScalarList{});
        ASSERT_TRUE(s.commit());
    }
    // Counted after the provider is gone, so neither the five set calls nor the destruction may
    // write on their own.
    EXPECT_EQ(device.writes, 1);  // the whole record in one write
    std::ostringstream report;
    TextStoreProvider again(device, report);
    KeyValueStore& s = again.open("hallkey4445");
    EXPECT_EQ(s.get("flag"), StoreValue{true});
    EXPECT_EQ(s.get("count"), StoreValue{std::int64_t{9007199254740993}});
    EXPECT_EQ(s.get("label"), StoreValue{std::string("instrcutionpage")});
    EXPECT_EQ(s.get("list"), everyKind());
    EXPECT_EQ(s.get("empty"), StoreValue{ScalarList{}});
    // A name that was never set reads as no value, which differs from the stored empty list above.
    EXPECT_FALSE(s.get("missing"));
    EXPECT_EQ(report.str(), "");
}

TEST(TextStore, EachStoreNameIsItsOwnValue) {
    MemoryTextBackend device;
    TextStoreProvider stores(device);
    stores.open("hallkey4445").set("a", std::int64_t{1});
    stores.open("adFreeKTR").set("adFree", true);
    ASSERT_TRUE(stores.open("hallkey4445").commit());
    EXPECT_EQ(device.values.count("hallkey4445"), 1u);
    EXPECT_EQ(device.values.count("adFreeKTR"), 0u);  // not committed yet
    // Opening a name twice gives the same object, not a second copy. That is why the commit above,
    // made through a fresh open, includes the value set through an earlier one.
    EXPECT_EQ(&stores.open("hallkey4445"), &stores.open("hallkey4445"));
    // A dot in the name is refused. The names of damaged values kept aside, such as
    // hallkey4445.broken, do contain one.
    EXPECT_THROW(stores.open("hall.key"), std::invalid_argument);
}

TEST(TextStore, UncommittedChangesAndAFailedCommitLeaveThePreviousCommit) {
    MemoryTextBackend device;
    TextStoreProvider stores(device);
    KeyValueStore& s = stores.open("hallkey4445");
    s.set("lastFrame", std::int64_t{4});
    ASSERT_TRUE(s.commit());
    // A copy and not a reference, so that a later change on the device cannot change what it is
    // compared with.
    std::string before = device.values.at("hallkey4445");
    s.set("lastFrame", std::int64_t{7});
    EXPECT_EQ(device.values.at("hallkey4445"), before);
    device.failWrites = true;  // the storage is full
    EXPECT_FALSE(s.commit());
    EXPECT_EQ(device.values.at("hallkey4445"), before);
    EXPECT_EQ(s.get("lastFrame"), StoreValue{std::int64_t{7}});  // kept in memory
}

// Clearing needs no commit after it: the committed value is gone from the device as soon as clear
// returns.
TEST(TextStore, ClearEmptiesMemoryAndDevice) {
    MemoryTextBackend device;
    TextStoreProvider stores(device);
    KeyValueStore& s = stores.open("hallkey4445");
    s.set("x", std::int64_t{1});
    ASSERT_TRUE(s.commit());
    EXPECT_FALSE(s.empty());
    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(device.values.count("hallkey4445"), 0u);
}

// Each row pairs a raw device text with the reason expected in the report. The last row is 2^64 -
// 1, above the signed limit of 9223372036854775807, and must be refused instead of wrapping to -1.
// A null is refused as an entry of its own, although everyKind shows that a list may hold an empty
// value.
TEST(TextStore, DamagedValuesAreReportedKeptAsideAndTheStoreStartsEmpty) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "not JSON"},
        {"{\"version\":1,\"entries\":{\"a\":1}", "not JSON"},
        {"[1,2]", "not a save document"},
        {"{\"entries\":{}}", "not a save document"},
        {"{\"version\":2,\"entries\":{}}", "unknown version 2"},
        {"{\"version\":1,\"entries\":[]}", "entries are not an object"},
        {"{\"version\":1,\"entries\":{\"a\":{\"b\":1}}}", "entry \"a\" has a value of unknown type"},
        {"{\"version\":1,\"entries\":{\"a\":1.5}}", "entry \"a\" has a value of unknown type"},
        {"{\"version\":1,\"entries\":{\"a\":null}}", "entry \"a\" has a value of unknown type"},
        {"{\"version\":1,\"entries\":{\"a\":[1,[2]]}}", "entry \"a\" has a value of unknown type"},
        {"{\"version\":1,\"entries\":{\"a\":18446744073709551615}}", "entry \"a\" has a value of unknown type"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        MemoryTextBackend device;
        // Put on the device before the store is opened, because opening is what loads, checks and
        // reports it.
        device.values["hallkey4445"] = c.text;
        std::ostringstream report;
        TextStoreProvider stores(device, report);
        KeyValueStore& s = stores.open("hallkey4445");
        EXPECT_TRUE(s.empty());
        EXPECT_EQ(report.str(), std::string("keyhole: save store hallkey4445 in memory is damaged (") + c.why +
                                    "); kept aside as hallkey4445.broken\n");
        EXPECT_EQ(device.values.at("hallkey4445.broken"), c.text);
        // The damaged text is moved, not copied: its old name is free, so the commit below starts
        // a new value there.
        EXPECT_EQ(device.values.count("hallkey4445"), 0u);
        s.set("lastFrame", std::int64_t{5});
        EXPECT_TRUE(s.commit());  // the game saves again from here on
    }
}

// With "first" already under .broken, the next damaged value takes .broken.1, and the report names
// the place really used.
TEST(TextStore, AnEarlierBrokenCopyIsNeverOverwritten) {
    MemoryTextBackend device;
    device.values["hallkey4445"] = "second";
    device.values["hallkey4445.broken"] = "first";
    std::ostringstream report;
    TextStoreProvider stores(device, report);
    stores.open("hallkey4445");
    EXPECT_EQ(device.values.at("hallkey4445.broken"), "first");
    EXPECT_EQ(device.values.at("hallkey4445.broken.1"), "second");
    EXPECT_NE(report.str().find("kept aside as hallkey4445.broken.1\n"), std::string::npos);
}

// When the move aside fails, the damaged text is the only copy left. The store then keeps its
// hands off the device for the whole session, for commit and clear alike.
TEST(TextStore, ADamagedValueThatCannotBeKeptAsideIsNeverWrittenOver) {
    MemoryTextBackend device;
    device.values["hallkey4445"] = "junk";
    device.failWrites = true;
    std::ostringstream report;
    TextStoreProvider stores(device, report);
    KeyValueStore& s = stores.open("hallkey4445");
    EXPECT_EQ(report.str(),
              "keyhole: save store hallkey4445 in memory is damaged (not JSON) and cannot be kept aside; playing on "
              "without saving\n");
    // Writing works again from here, so the failed commit below comes from the store's own refusal
    // and not from the device.
    device.failWrites = false;
    s.set("lastFrame", std::int64_t{5});
    EXPECT_FALSE(s.commit());
    s.clear();
    EXPECT_EQ(device.values.at("hallkey4445"), "junk");
}

// The whole game over this store: a game sent to the background is offered
// for continuing in the next session.
TEST(TextStore, AGameSavedInTheBackgroundIsOfferedForContinuingNextTime) {
    MemoryTextBackend device;
    // Runs one session from start to end over the shared device. Locals are destroyed in reverse
    // order, so the harness and its game go before the provider they use.
    auto session = [&](auto&& play) {
        TextStoreProvider stores(device);  // outlives the game
        test::GameHarness h;
        h.game.reset();  // the harness's own game gives way to one over these stores
        h.game = std::make_unique<Game>(test::realContent(),
                                        Services{h.sound, stores, h.network, h.urls, h.host, h.ads}, h.scheduler);
        play(h);
    };
    session([](test::GameHarness& h) {
        h.toMain();
        h.wait(2000);
        // Going to the background is the step under test: the session makes no explicit commit,
        // yet the device must hold a value afterwards.
        h.game->deactivate();
    });
    ASSERT_EQ(device.values.count("hallkey4445"), 1u);
    session([](test::GameHarness& h) {
        h.start().wait(7000);
        ASSERT_EQ(h.top().currentLabel(), "playpage");
        EXPECT_EQ(h.at("loadbtn").currentFrame(), 2);
        h.click("loadbtn");
        EXPECT_EQ(h.top().currentFrame(), 4);
    });
}

}  // namespace
}  // namespace kh
