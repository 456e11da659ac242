#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/CaptiveNetwork.h"

namespace platform {

// A Wi-Fi link that is not there: one interface, which stands in for the computer's own link on
// a machine without Wi-Fi, so that the app can be tried against a simulated device's hotspot.
// The link is either always associated with one network, or follows a file that names the
// network it has joined, read anew at every question (so the link can change while the app
// runs). The shared provider is one only when the environment names the network or the file; it
// is never used otherwise.
class SimulatedCaptiveNetwork final : public CaptiveNetwork {
 public:
  // "BSSID,SSID", for example "FA:8F:CA:00:12:AB,Living Room"; the SSID is the rest of the text.
  static constexpr const char* kEnvironmentVariable = "KB_SIMULATED_WIFI";
  // A regular file holding "BSSID,SSID" on its first line while the link has joined that
  // network; empty or missing while it has joined none. Anything else (a FIFO, a device, a first
  // line too long for a network) reads as no network, without waiting.
  static constexpr const char* kFileEnvironmentVariable = "KB_SIMULATED_WIFI_FILE";
  static constexpr const char* kInterfaceName = "simulated0";

  // The network a setting names; empty when its BSSID is not a BSSID, the comma is missing or
  // the SSID is longer than a Wi-Fi network's name can be (32 bytes).
  static std::optional<WifiNetworkInfo> parseSetting(std::string_view setting);

  // Joined to this network for good.
  explicit SimulatedCaptiveNetwork(WifiNetworkInfo network);
  // Joined to what the file names, when it is asked.
  explicit SimulatedCaptiveNetwork(std::filesystem::path networkFile);

  std::vector<std::string> supportedInterfaces() override;

 protected:
  std::optional<WifiNetworkInfo> readNetworkInfo(const std::string& interfaceName) override;

 private:
  std::optional<WifiNetworkInfo> network() const;

  const std::optional<WifiNetworkInfo> fixedNetwork_;
  const std::filesystem::path networkFile_;
};

}  // namespace platform
