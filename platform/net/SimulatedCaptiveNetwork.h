#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/CaptiveNetwork.h"

namespace platform {

// A Wi-Fi link that is not there: one interface, always associated with the same network. It
// stands in for the computer's own link on a machine without Wi-Fi, so that the app can be tried
// against a simulated device's hotspot. The shared provider is one only when the environment
// setting names the network; it is never used otherwise.
class SimulatedCaptiveNetwork final : public CaptiveNetwork {
 public:
  // "BSSID,SSID", for example "FA:8F:CA:00:12:AB,Living Room"; the SSID is the rest of the text.
  static constexpr const char* kEnvironmentVariable = "KB_SIMULATED_WIFI";
  static constexpr const char* kInterfaceName = "simulated0";

  // The network a setting names; empty when its BSSID is not a BSSID or the comma is missing.
  static std::optional<WifiNetworkInfo> parseSetting(std::string_view setting);

  explicit SimulatedCaptiveNetwork(WifiNetworkInfo network);

  std::vector<std::string> supportedInterfaces() override;

 protected:
  std::optional<WifiNetworkInfo> readNetworkInfo(const std::string& interfaceName) override;

 private:
  const WifiNetworkInfo network_;
};

}  // namespace platform
