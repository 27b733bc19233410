/*
 * Checks that the headless host remembers what is asked of it through the AppHost interface, and
 * which operating system name it reports.
 */
#include "platform/headless_host.h"

#include <gtest/gtest.h>

namespace kh {
namespace {

TEST(HeadlessHost, RemembersScreenAndQuitRequests) {
    HeadlessHost host;
    // Requests go in through the base interface and are read back from the concrete host.
    AppHost& app = host;
    EXPECT_FALSE(host.screenOn());
    EXPECT_FALSE(host.quitRequested());
    app.keepScreenOn(true);
    EXPECT_TRUE(host.screenOn());
    app.keepScreenOn(false);
    EXPECT_FALSE(host.screenOn());
    app.quit();
    EXPECT_TRUE(host.quitRequested());
}

TEST(HeadlessHost, OperatingSystemDefaultsToTheBuildAndCanBeSet) {
#ifdef __EMSCRIPTEN__
    // The default name follows the build target; a name given to the constructor replaces it.
    EXPECT_EQ(HeadlessHost().operatingSystem(), "web");
#else
    EXPECT_EQ(HeadlessHost().operatingSystem(), "linux");
#endif
    EXPECT_EQ(HeadlessHost("android").operatingSystem(), "android");
}

}  // namespace
}  // namespace kh
