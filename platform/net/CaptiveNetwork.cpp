/*
 * Tells which Wi-Fi network an interface is on, through a process-wide provider that is chosen on
 * first use and can be replaced. The environment decides the choice: a setting that describes the
 * link comes first, then a file, then the kernel. An answer from the provider has its BSSID
 * normalised, and one that does not parse counts as no network.
 */
#include "platform/net/CaptiveNetwork.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "internal/Nl80211CaptiveNetwork.h"
#include "platform/net/SimulatedCaptiveNetwork.h"

namespace platform {

namespace {

std::mutex& sharedMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<CaptiveNetwork>& sharedProvider() {
  static std::shared_ptr<CaptiveNetwork> provider;
  return provider;
}

// The kernel's Wi-Fi state, unless the environment names a simulated link.
std::shared_ptr<CaptiveNetwork> makeDefaultProvider() {
  const char* setting = std::getenv(SimulatedCaptiveNetwork::kEnvironmentVariable);
  if (!setting || !*setting) {
    const char* file = std::getenv(SimulatedCaptiveNetwork::kFileEnvironmentVariable);
    if (file && *file)
      return std::make_shared<SimulatedCaptiveNetwork>(std::filesystem::path(file));
    return std::make_shared<Nl80211CaptiveNetwork>();
  }
  if (auto network = SimulatedCaptiveNetwork::parseSetting(setting))
    return std::make_shared<SimulatedCaptiveNetwork>(std::move(*network));
  std::fprintf(stderr, "%s is not \"BSSID,SSID\"; reading the Wi-Fi links instead\n",
               SimulatedCaptiveNetwork::kEnvironmentVariable);
  return std::make_shared<Nl80211CaptiveNetwork>();
}

}  // namespace

std::shared_ptr<CaptiveNetwork> CaptiveNetwork::shared() {
  const std::lock_guard lock(sharedMutex());
  auto& provider = sharedProvider();
  // Chosen under the lock, so that two first callers get the same provider. After setShared with
  // null, the next call chooses anew.
  if (!provider) provider = makeDefaultProvider();
  return provider;
}

void CaptiveNetwork::setShared(std::shared_ptr<CaptiveNetwork> provider) {
  const std::lock_guard lock(sharedMutex());
  sharedProvider() = std::move(provider);
}

std::optional<std::string> CaptiveNetwork::normalizedBssid(std::string_view bssid) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string normal;
  int groups = 0;
  std::size_t i = 0;
  while (true) {
    std::size_t digits = 0;
    unsigned value = 0;
    // Reads up to three digits although two are allowed, so that "1ab" is seen as too long; an
    // accepted value fits in one byte.
    for (; i < bssid.size() && digits < 3 && std::isxdigit(static_cast<unsigned char>(bssid[i]));
         ++i, ++digits) {
      const char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(bssid[i])));
      value = value * 16 + static_cast<unsigned>(ch <= '9' ? ch - '0' : ch - 'a' + 10);
    }
    if (digits == 0 || digits > 2) return std::nullopt;
    if (groups > 0) normal += ':';
    // A single digit gets its leading zero here: "b" is 11, so the high half is 0 and the low half
    // 11, giving "0b".
    normal += kHex[value >> 4];
    normal += kHex[value & 0xF];
    // Leaves before looking for a separator, so the sixth group has to end the text; a trailing
    // colon fails the length check below.
    if (++groups == 6) break;
    if (i >= bssid.size() || (bssid[i] != ':' && bssid[i] != '-')) return std::nullopt;
    ++i;
  }
  if (i != bssid.size()) return std::nullopt;
  return normal;
}

std::optional<WifiNetworkInfo> CaptiveNetwork::currentNetworkInfo(
    const std::string& interfaceName) {
  auto info = readNetworkInfo(interfaceName);
  if (!info) return std::nullopt;
  const auto bssid = normalizedBssid(info->bssid);
  if (!bssid) return std::nullopt;
  info->bssid = *bssid;
  return info;
}

std::optional<std::string> CaptiveNetwork::currentBssid() {
  for (const auto& name : supportedInterfaces())
    if (const auto info = currentNetworkInfo(name)) return info->bssid;
  return std::nullopt;
}

}  // namespace platform
