/*
 * Turns the kernel's interface list into a sorted snapshot with one entry per name, and detects
 * changes by comparing snapshots. Raw entries come from a replaceable source function, read()
 * filters and merges them, and poll() swaps the result into last_, which interfaces() returns
 * without touching the system.
 */
#include "system/linux_network.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <utility>

namespace kh {

std::vector<RawInterface> readSystemInterfaces() {
    std::vector<RawInterface> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* it = list; it; it = it->ifa_next)
        if (it->ifa_name) out.push_back({it->ifa_name, it->ifa_flags});
    // The names were copied into std::string, so nothing in out points into the freed list.
    freeifaddrs(list);
    return out;
}

// Taking the first snapshot here means the first poll() reports only what changed since
// construction.
LinuxNetworkInfo::LinuxNetworkInfo(InterfaceSource source) : source_(std::move(source)) { last_ = read(); }

std::vector<NetworkInterface> LinuxNetworkInfo::read() const {
    std::vector<NetworkInterface> out;
    if (!source_) return out;
    for (const RawInterface& raw : source_()) {
        if (raw.flags & IFF_LOOPBACK) continue;
        // IFF_UP alone is not enough: an enabled port with its cable unplugged lacks IFF_RUNNING
        // and counts as inactive.
        const bool active = (raw.flags & IFF_UP) && (raw.flags & IFF_RUNNING);
        auto seen = std::find_if(out.begin(), out.end(), [&](const NetworkInterface& n) { return n.name == raw.name; });
        // The same interface listed once per address family: active if any entry is.
        if (seen == out.end()) out.push_back({raw.name, active});
        else seen->active = seen->active || active;
    }
    // Sorted by name, so a mere change of order is not a change.
    std::sort(out.begin(), out.end(), [](const NetworkInterface& a, const NetworkInterface& b) { return a.name < b.name; });
    return out;
}

void LinuxNetworkInfo::poll() {
    std::vector<NetworkInterface> now = read();
    // The four-iterator form also returns false when the lengths differ, so an added or removed
    // interface counts as a change.
    const bool same = std::equal(now.begin(), now.end(), last_.begin(), last_.end(),
                                 [](const NetworkInterface& a, const NetworkInterface& b) {
                                     return a.name == b.name && a.active == b.active;
                                 });
    // Stored before raiseChange(), so code run by that call already sees the new list through
    // interfaces().
    last_ = std::move(now);
    if (!same) raiseChange();
}

}  // namespace kh
