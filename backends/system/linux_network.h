#pragma once
// Network information on Linux, read from the kernel's interface list.
#include <functional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace kh {

// One interface as the system reports it: name and IFF_* flags. An interface
// with several addresses may appear several times.
struct RawInterface {
    std::string name;
    unsigned flags = 0;
};

using InterfaceSource = std::function<std::vector<RawInterface>()>;

// Reads the interfaces with getifaddrs.
std::vector<RawInterface> readSystemInterfaces();

class LinuxNetworkInfo : public NetworkInfo {
public:
    explicit LinuxNetworkInfo(InterfaceSource source = readSystemInterfaces);

    bool available() const override { return true; }
    // One entry per interface name, loopback left out; active when up and running.
    std::vector<NetworkInterface> interfaces() const override { return last_; }
    // Re-reads the list and raises a change when any name or state differs.
    void poll() override;

private:
    std::vector<NetworkInterface> read() const;

    InterfaceSource source_;
    std::vector<NetworkInterface> last_;
};

}  // namespace kh
