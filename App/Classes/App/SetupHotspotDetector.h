#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/net/CaptiveNetwork.h"

// Tells whether the phone is joined to a device's set-up hotspot, from the BSSIDs of its
// current Wi-Fi networks. A failure to read the networks reads as no hotspot and no SSID.
class SetupHotspotDetector {
 public:
  // The address at which a device answers on its own hotspot.
  static constexpr const char* kHotspotDeviceAddress = "192.168.255.249";
  // Locally administered prefix of the devices' hotspots.
  static constexpr const char* kLocalHotspotPrefix = "fa:8f:ca";
  // The maker's hardware vendor prefix followed by the octet ff.
  static constexpr const char* kVendorHotspotPrefix = "d8:4e:31:ff";

  // The platform's shared captive-network interface when null.
  explicit SetupHotspotDetector(std::shared_ptr<platform::CaptiveNetwork> network = nullptr);

  // Whether the normalised BSSID begins with one of the two hotspot prefixes.
  static bool isSetupHotspotBssid(const std::string& bssid);

  // True as soon as the BSSID of one interface is a hotspot's.
  bool isOnSetupNetwork() const;
  // The SSID of the first interface that has one.
  std::optional<std::string> currentSSID() const;
  // Whether any interface's SSID equals the name exactly.
  bool isConnectedToSSID(const std::string& ssid) const;

 private:
  platform::CaptiveNetwork& network() const;

  std::shared_ptr<platform::CaptiveNetwork> network_;
};
