#include "platform/net/CaptiveNetwork.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/net/SimulatedCaptiveNetwork.h"
#include "tests/fixtures/FakeCaptiveNetwork.h"

namespace {

using platform::CaptiveNetwork;

TEST(CaptiveNetworkTest, NormalisesBssids) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"0:1A:b:C0:dd:5", "00:1a:0b:c0:dd:05"},    {"00-1A-0B-C0-DD-05", "00:1a:0b:c0:dd:05"},
      {"fa:8f:ca:00:00:01", "fa:8f:ca:00:00:01"}, {"fa:8f:ca:00:00", std::nullopt},
      {"fa:8f:ca:00:00:01:02", std::nullopt},     {"fa:8f:ca:000:00:01", std::nullopt},
      {"fa:8f:ca::00:01", std::nullopt},          {"fa:8f:ca:0g:00:01", std::nullopt},
      {"fa:8f:ca:00:00:01:", std::nullopt},       {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(CaptiveNetwork::normalizedBssid(text), expected) << text;
}

TEST(CaptiveNetworkTest, AnswersNormalisedFromTheFirstAssociatedInterface) {
  kbtest::FakeCaptiveNetwork wifi;
  EXPECT_EQ(wifi.currentBssid(), std::nullopt);
  wifi.setNetwork("wlan0", std::nullopt);
  wifi.setNetwork("wlan1", platform::WifiNetworkInfo{"Home", "FA:8F:CA:0:0:1"});
  wifi.setNetwork("wlan2", platform::WifiNetworkInfo{"Other", "00:00:00:00:00:02"});
  EXPECT_EQ(wifi.currentBssid(), "fa:8f:ca:00:00:01");
  EXPECT_EQ(wifi.currentNetworkInfo("wlan1"),
            (platform::WifiNetworkInfo{"Home", "fa:8f:ca:00:00:01"}));
  wifi.setNetwork("wlan1", platform::WifiNetworkInfo{"Broken", "not a bssid"});
  EXPECT_EQ(wifi.currentNetworkInfo("wlan1"), std::nullopt);
  EXPECT_EQ(wifi.currentBssid(), "00:00:00:00:00:02");
}

TEST(CaptiveNetworkTest, SharedProviderCanBeReplaced) {
  const auto fake = std::make_shared<kbtest::FakeCaptiveNetwork>();
  const auto previous = CaptiveNetwork::shared();
  CaptiveNetwork::setShared(fake);
  EXPECT_EQ(CaptiveNetwork::shared(), fake);
  CaptiveNetwork::setShared(previous);
  // The kernel backend answers without failing on a machine without wireless interfaces.
  for (const auto& name : previous->supportedInterfaces()) previous->currentNetworkInfo(name);
}

// Off by default; a setting that names no network leaves the kernel's links in charge.
TEST(CaptiveNetworkTest, TheEnvironmentCanNameASimulatedLinkInPlaceOfTheKernels) {
  using platform::SimulatedCaptiveNetwork;
  using platform::WifiNetworkInfo;
  const std::vector<std::pair<std::optional<std::string>, std::optional<WifiNetworkInfo>>> cases = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"FA:8F:CA:00:12:AB,Living Room", WifiNetworkInfo{"Living Room", "fa:8f:ca:00:12:ab"}},
      {"fa-8f-ca-0-12-ab,Den, upstairs", WifiNetworkInfo{"Den, upstairs", "fa:8f:ca:00:12:ab"}},
      {"fa:8f:ca:00:12:ab,", WifiNetworkInfo{"", "fa:8f:ca:00:12:ab"}},
      {"fa:8f:ca:00:12:ab", std::nullopt},
      {"Living Room,fa:8f:ca:00:12:ab", std::nullopt},
  };
  const auto previous = CaptiveNetwork::shared();
  for (const auto& [setting, network] : cases) {
    SCOPED_TRACE(setting.value_or("(unset)"));
    if (setting)
      setenv(SimulatedCaptiveNetwork::kEnvironmentVariable, setting->c_str(), 1);
    else
      unsetenv(SimulatedCaptiveNetwork::kEnvironmentVariable);
    CaptiveNetwork::setShared(nullptr);
    const auto shared = CaptiveNetwork::shared();
    const bool simulated = std::dynamic_pointer_cast<SimulatedCaptiveNetwork>(shared) != nullptr;
    EXPECT_EQ(simulated, network.has_value());
    if (!network) continue;
    EXPECT_EQ(shared->supportedInterfaces(),
              std::vector<std::string>{SimulatedCaptiveNetwork::kInterfaceName});
    EXPECT_EQ(shared->currentNetworkInfo(SimulatedCaptiveNetwork::kInterfaceName), network);
    EXPECT_EQ(shared->currentNetworkInfo("wlan0"), std::nullopt);
    EXPECT_EQ(shared->currentBssid(), network->bssid);
  }
  unsetenv(SimulatedCaptiveNetwork::kEnvironmentVariable);
  CaptiveNetwork::setShared(previous);
}

}  // namespace
