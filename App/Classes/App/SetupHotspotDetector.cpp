/*
 * Answers each question by going through the supported interfaces and reading their current
 * networks afresh. Nothing is cached, so two calls in a row may differ if the phone changes
 * network in between. An interface without readable information is skipped and the search goes on.
 */
#include "App/Classes/App/SetupHotspotDetector.h"

SetupHotspotDetector::SetupHotspotDetector(std::shared_ptr<platform::CaptiveNetwork> network)
    : network_(std::move(network)) {}

bool SetupHotspotDetector::isSetupHotspotBssid(const std::string& bssid) {
  // The prefixes are written in the normal form; so is every BSSID compared with them.
  const auto normal = platform::CaptiveNetwork::normalizedBssid(bssid);
  if (!normal) return false;
  for (const std::string prefix : {kLocalHotspotPrefix, kVendorHotspotPrefix}) {
    // The added colon ends the match on a whole octet. fa:8f:ca:12:34:56 passes; d8:4e:31:12:34:56
    // does not, as its fourth octet is not ff.
    if (normal->starts_with(prefix + ":")) return true;
  }
  return false;
}

bool SetupHotspotDetector::isOnSetupNetwork() const {
  auto& captive = network();
  for (const auto& name : captive.supportedInterfaces()) {
    const auto info = captive.currentNetworkInfo(name);
    if (info && isSetupHotspotBssid(info->bssid)) return true;
  }
  return false;
}

std::optional<std::string> SetupHotspotDetector::currentSSID() const {
  auto& captive = network();
  for (const auto& name : captive.supportedInterfaces()) {
    const auto info = captive.currentNetworkInfo(name);
    if (info && !info->ssid.empty()) return info->ssid;
  }
  return std::nullopt;
}

bool SetupHotspotDetector::isConnectedToSSID(const std::string& ssid) const {
  auto& captive = network();
  for (const auto& name : captive.supportedInterfaces()) {
    const auto info = captive.currentNetworkInfo(name);
    if (info && info->ssid == ssid) return true;
  }
  return false;
}

// The shared interface is looked up on each call and not stored, so network_ stays null in that
// case.
platform::CaptiveNetwork& SetupHotspotDetector::network() const {
  return network_ ? *network_ : *platform::CaptiveNetwork::shared();
}
