#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The Wi-Fi network a wireless interface is associated with.
struct WifiNetworkInfo {
  std::string ssid;
  // Lower case, two hexadecimal digits per byte, colon-separated ("0a:1b:2c:3d:4e:5f").
  std::string bssid;

  bool operator==(const WifiNetworkInfo&) const = default;
};

// The current Wi-Fi network of each wireless interface. The shared instance reads the kernel's
// nl80211 interface, or stands for a simulated link when the environment names one
// (SimulatedCaptiveNetwork); tests install their own.
class CaptiveNetwork {
 public:
  virtual ~CaptiveNetwork() = default;

  static std::shared_ptr<CaptiveNetwork> shared();
  static void setShared(std::shared_ptr<CaptiveNetwork> provider);

  // "0:1A:b:..." or "00-1a-..." to the normal form; empty unless six groups of one or two
  // hexadecimal digits.
  static std::optional<std::string> normalizedBssid(std::string_view bssid);

  // Names of the wireless station interfaces, in a stable order.
  virtual std::vector<std::string> supportedInterfaces() = 0;
  // The network of one interface with its BSSID normalised; empty when not associated or when
  // the BSSID is not a BSSID.
  std::optional<WifiNetworkInfo> currentNetworkInfo(const std::string& interfaceName);
  // The BSSID of the first interface that has one.
  std::optional<std::string> currentBssid();

 protected:
  // The backend's answer, BSSID as the backend spells it.
  virtual std::optional<WifiNetworkInfo> readNetworkInfo(const std::string& interfaceName) = 0;
};

}  // namespace platform
