#include "platform/net/SimulatedCaptiveNetwork.h"

#include <fstream>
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
    : fixedNetwork_(std::move(network)) {}

SimulatedCaptiveNetwork::SimulatedCaptiveNetwork(std::filesystem::path networkFile)
    : networkFile_(std::move(networkFile)) {}

std::vector<std::string> SimulatedCaptiveNetwork::supportedInterfaces() {
  return {kInterfaceName};
}

std::optional<WifiNetworkInfo> SimulatedCaptiveNetwork::readNetworkInfo(
    const std::string& interfaceName) {
  if (interfaceName != kInterfaceName) return std::nullopt;
  return network();
}

std::optional<WifiNetworkInfo> SimulatedCaptiveNetwork::network() const {
  if (fixedNetwork_) return fixedNetwork_;
  std::ifstream file(networkFile_);
  std::string line;
  if (!std::getline(file, line)) return std::nullopt;
  if (line.ends_with('\r')) line.pop_back();
  // A line that names no network reads as a link that joined none.
  return parseSetting(line);
}

}  // namespace platform
