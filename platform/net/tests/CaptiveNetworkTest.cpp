#include "platform/net/CaptiveNetwork.h"

#include <gtest/gtest.h>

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

}  // namespace
