/*
 * Checks how LinuxNetworkInfo turns a raw interface list into names with an active state, and when
 * it reports a change. Most tests pass in a source function: the parameterised ones give a fixed
 * list and compare the result, the others rewrite a shared list and call poll(), which compares
 * the new reading with the previous one and calls the onChange handler at most once. Loopback is
 * left out, repeated names are merged, and an interface is active only if it is both up and
 * running. The last test reads the real machine.
 */
#include "system/linux_network.h"

#include <gtest/gtest.h>
#include <net/if.h>

#include <algorithm>
#include <memory>
#include <ostream>

namespace kh {
namespace {

constexpr unsigned kUpRunning = IFF_UP | IFF_RUNNING;

// A source whose list the test rewrites between polls.
struct ScriptedSource {
    // Shared and not copied: the function from fn() holds the same list, so a rewrite by the test
    // is what the next poll reads.
    std::shared_ptr<std::vector<RawInterface>> list = std::make_shared<std::vector<RawInterface>>();
    InterfaceSource fn() const {
        return [l = list] { return *l; };
    }
};

struct ReadCase {
    const char* label;
    std::vector<RawInterface> raw;
    std::vector<NetworkInterface> expected;
};
// GoogleTest finds this by argument lookup and prints the label in place of the raw bytes of the
// case.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

class NetworkReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(NetworkReadTest, ReportsInterfacesFromRawList) {
    const ReadCase& c = GetParam();
    LinuxNetworkInfo net([raw = c.raw] { return raw; });
    const auto got = net.interfaces();
    // An assertion that stops the test, because the loop below indexes both lists by the same
    // position. The order therefore counts too: interfaces appear in the order in which their
    // names first occur.
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, c.expected[i].name) << i;
        EXPECT_EQ(got[i].active, c.expected[i].active) << got[i].name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkReadTest,
    ::testing::Values(
        ReadCase{"loopback_only", {{"lo", kUpRunning | IFF_LOOPBACK}}, {}},
        ReadCase{"loopback_left_out", {{"lo", kUpRunning | IFF_LOOPBACK}, {"eth0", kUpRunning}}, {{"eth0", true}}},
        ReadCase{"up_not_running_inactive", {{"wlan0", IFF_UP}}, {{"wlan0", false}}},
        ReadCase{"running_not_up_inactive", {{"wlan0", IFF_RUNNING}}, {{"wlan0", false}}},
        ReadCase{"down_inactive", {{"eth0", 0}}, {{"eth0", false}}},
        ReadCase{"families_deduplicated",
                 {{"eth0", kUpRunning}, {"wlan0", IFF_UP}, {"eth0", kUpRunning}, {"wlan0", IFF_UP}},
                 {{"eth0", true}, {"wlan0", false}}},
        ReadCase{"empty", {}, {}}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(LinuxNetworkInfo, ChangeOfStateRaisesExactlyOneEvent) {
    ScriptedSource src;
    *src.list = {{"eth0", kUpRunning}, {"wlan0", IFF_UP}};
    // The starting state is read before the first poll, since the change made below already raises
    // an event on that poll.
    LinuxNetworkInfo net(src.fn());
    int changes = 0;
    net.onChange([&] { ++changes; });

    (*src.list)[1].flags = kUpRunning;  // wlan0 starts running
    net.poll();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(net.interfaces()[1].active);

    net.poll();  // nothing new since: no second event
    EXPECT_EQ(changes, 1);
}

TEST(LinuxNetworkInfo, NoEventWithoutChange) {
    ScriptedSource src;
    *src.list = {{"eth0", kUpRunning}, {"eth0", kUpRunning}, {"lo", kUpRunning | IFF_LOOPBACK}};
    LinuxNetworkInfo net(src.fn());
    int changes = 0;
    net.onChange([&] { ++changes; });
    net.poll();
    // The list becomes lo, eth0, eth0, so entry 0 rewritten below is the loopback interface.
    std::reverse(src.list->begin(), src.list->end());  // same interfaces, other order
    net.poll();
    (*src.list)[0].flags = IFF_LOOPBACK;  // loopback going down does not count either
    net.poll();
    EXPECT_EQ(changes, 0);
}

TEST(LinuxNetworkInfo, AddedAndRemovedInterfacesAreChanges) {
    ScriptedSource src;
    *src.list = {{"eth0", kUpRunning}};
    LinuxNetworkInfo net(src.fn());
    int changes = 0;
    net.onChange([&] { ++changes; });
    // The new interface is up but not running. It is inactive and its arrival still counts as a
    // change.
    src.list->push_back({"usb0", IFF_UP});
    net.poll();
    EXPECT_EQ(changes, 1);
    // Removes eth0, which leaves only usb0.
    src.list->erase(src.list->begin());
    net.poll();
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(net.interfaces().size(), 1u);
    EXPECT_EQ(net.interfaces()[0].name, "usb0");
}

TEST(LinuxNetworkInfo, RealMachineListHasNoLoopbackAndNoDuplicates) {
    // Without a source it reads the machine's own interfaces, so only rules that hold on any
    // machine are checked; an empty list passes as well.
    LinuxNetworkInfo net;
    EXPECT_TRUE(net.available());
    net.poll();
    const auto list = net.interfaces();
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_NE(list[i].name, "lo");
        for (std::size_t j = i + 1; j < list.size(); ++j) EXPECT_NE(list[i].name, list[j].name);
    }
}

}  // namespace
}  // namespace kh
