#include "platform/net/SimulatedCaptiveNetwork.h"

#include <utility>

namespace platform {

std::optional<WifiNetworkInfo> SimulatedCaptiveNetwork::parseSetting(std::string_view setting) {
  const auto comma = setting.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  auto bssid = normalizedBssid(setting.substr(0, comma));
  if (!bssid) return std::nullopt;
  return WifiNetworkInfo{std::string(setting.substr(comma + 1)), std::move(*bssid)};
}

SimulatedCaptiveNetwork::SimulatedCaptiveNetwork(WifiNetworkInfo network)
    : network_(std::move(network)) {}

std::vector<std::string> SimulatedCaptiveNetwork::supportedInterfaces() {
  return {kInterfaceName};
}

std::optional<WifiNetworkInfo> SimulatedCaptiveNetwork::readNetworkInfo(
    const std::string& interfaceName) {
  if (interfaceName != kInterfaceName) return std::nullopt;
  return network_;
}

}  // namespace platform
