#pragma once

#include "platform/net/CaptiveNetwork.h"

namespace platform {

// Wi-Fi state from the kernel's nl80211 generic-netlink family: station interfaces and the BSS
// each one is associated with.
class Nl80211CaptiveNetwork final : public CaptiveNetwork {
 public:
  std::vector<std::string> supportedInterfaces() override;

 protected:
  std::optional<WifiNetworkInfo> readNetworkInfo(const std::string& interfaceName) override;
};

}  // namespace platform
