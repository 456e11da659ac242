#include "platform/net/SimulatedCaptiveNetwork.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "platform/core/FileHandle.h"

namespace platform {

namespace {

// "xx:xx:xx:xx:xx:xx,<SSID of at most 32 bytes>" and a line break fit with room to spare.
constexpr std::size_t kMaxNetworkLineBytes = 128;
constexpr std::size_t kMaxSsidBytes = 32;

// The file's first line; empty when the file is not a readable regular file or its first line
// does not end within the limit. Nothing here waits: a FIFO or a device is refused unread.
std::optional<std::string> firstLineOfNetworkFile(const std::filesystem::path& path) {
  const auto file = FileHandle::openForReading(path.string());
  if (!file) return std::nullopt;
  std::array<std::uint8_t, kMaxNetworkLineBytes> buffer{};
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const auto count = file->readAt(std::span(buffer).subspan(filled), filled);
    if (!count) return std::nullopt;
    if (*count == 0) break;
    filled += *count;
  }
  const std::string_view text(reinterpret_cast<const char*>(buffer.data()), filled);
  const auto lineEnd = text.find('\n');
  if (lineEnd == std::string_view::npos && filled == buffer.size()) return std::nullopt;
  std::string line(text.substr(0, lineEnd));
  if (line.ends_with('\r')) line.pop_back();
  return line;
}

}  // namespace

std::optional<WifiNetworkInfo> SimulatedCaptiveNetwork::parseSetting(std::string_view setting) {
  const auto comma = setting.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  auto bssid = normalizedBssid(setting.substr(0, comma));
  if (!bssid) return std::nullopt;
  const auto ssid = setting.substr(comma + 1);
  if (ssid.size() > kMaxSsidBytes) return std::nullopt;
  return WifiNetworkInfo{std::string(ssid), std::move(*bssid)};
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
  // A file that names no network reads as a link that joined none.
  const auto line = firstLineOfNetworkFile(networkFile_);
  if (!line) return std::nullopt;
  return parseSetting(*line);
}

}  // namespace platform
