/*
 * Checks the lookup helpers for set-up states, the masking of strings for display, and
 * WiFiNetwork's handling of signal levels and enum names. Most checks run through small tables of
 * inputs and expected results. The tests share no state, so their order doesn't matter.
 */
#include "SetupLib/Source/SetupState.h"

#include <gtest/gtest.h>

#include "SetupLib/Source/DebugUtils.h"
#include "SetupLib/Source/WiFiNetwork.h"

namespace {

TEST(SetupStateTest, NamesAndVerdicts) {
  struct Row {
    long state;
    const char* name;
    bool connected;
    bool failure;
  };
  // The last two rows use numbers without a name and sit on either side of 50: 49 is not
  // connected, 70 is, so the connected verdict doesn't depend on a state being listed. Failure
  // goes state by state: 31 and 41 fail, while 32 and 51 don't.
  const Row rows[] = {
      {0, "SetupStateUnknown", false, false},
      {10, "SetupStateDisconnected", false, true},
      {11, "SetupStateDisconnectedExternalClientAccessed", false, true},
      {20, "SetupStateScanning", false, false},
      {21, "SetupStateScanningWrongSSID", false, true},
      {30, "SetupStateBeingConfigured", false, false},
      {31, "SetupStateBeingConfiguredWrongPassword", false, true},
      {32, "SetupStateBeingConfiguredPossiblyWrongPassword", false, false},
      {40, "SetupStateObtainingIPAddress", false, false},
      {41, "SetupStateObtainingIPAddressBadAP", false, true},
      {50, "SetupStateCheckingGlobalConnectivity", true, false},
      {51, "SetupStateCheckingGlobalConnectivityBadRouter", true, false},
      {60, "SetupStateConnected", true, false},
      {61, "SetupStateConnectedNotWifiSaved", true, false},
      {62, "SetupStateConnectedUpdateOnly", true, false},
      {-1, "ClientOnlySetupStateRebooting", false, false},
      {49, "Passed in unknown setup state!", false, false},
      {70, "Passed in unknown setup state!", true, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(DebugUtils::stringFromSetupState(row.state), row.name);
    EXPECT_EQ(setupStateIsConnected(row.state), row.connected) << row.state;
    EXPECT_EQ(setupStateIsFailure(row.state), row.failure) << row.state;
  }
}

TEST(DebugUtilsTest, ObfuscationKeepsOnlyTheEnds) {
  // Each hidden character becomes one asterisk, so the length survives. With one or two characters
  // the ends would be the whole text, so everything is masked.
  EXPECT_EQ(DebugUtils::obfuscatedStringFromString("abcdef"), "a****f");
  EXPECT_EQ(DebugUtils::obfuscatedStringFromString("abc"), "a*c");
  EXPECT_EQ(DebugUtils::obfuscatedStringFromString("ab"), "**");
  EXPECT_EQ(DebugUtils::obfuscatedStringFromString("a"), "*");
  EXPECT_EQ(DebugUtils::obfuscatedStringFromString(""), "");
  // Masking works on characters, not bytes: these five bytes are three characters, and the
  // two-byte ones at the ends must stay whole.
  EXPECT_EQ(DebugUtils::obfuscatedStringFromString("\xC3\xA9t\xC3\xA9"), "\xC3\xA9*\xC3\xA9");
  EXPECT_EQ(DebugUtils::obfuscatedStringFromString(std::nullopt), std::nullopt);
}

TEST(WiFiNetworkTest, SignalPercentage) {
  // The expected values follow (level + 95) * 100 / 60, rounded down and held within 0 to 100: -60
  // gives 3500 / 60 = 58, and -94 gives 1.
  const std::pair<long, unsigned long> cases[] = {{-95, 0},  {-94, 1},   {-60, 58},
                                                  {-36, 98}, {-35, 100}, {0, 100}};
  for (const auto& [level, percent] : cases) {
    WiFiNetwork network;
    network.setSignalLevel(level);
    EXPECT_EQ(network.signalLevelAsPercentage(), percent) << level;
  }
}

TEST(WiFiNetworkTest, EnumNames) {
  WiFiNetwork network;
  // A new network starts with auth and cipher values that have names, so both can be asked for
  // before anything is set.
  EXPECT_EQ(network.localizedAuthType(), "WPAAuthUnknown");
  EXPECT_EQ(network.localizedCipherType(), "WPACipherUnknown");
  network.setAuthType(WPAAuthWPA2_EAP);
  network.setCipherType(WPACipherAES);
  EXPECT_EQ(network.localizedAuthType(), "WPAAuthWPA2_EAP");
  EXPECT_EQ(network.localizedCipherType(), "WPACipherAES");
  EXPECT_EQ(WiFiNetwork::localizedStringForWPAAuthType(5), "WPAAuthWPA_PSK");
  EXPECT_EQ(WiFiNetwork::localizedStringForWPACipherType(2), "WPACipherWEP");
}

TEST(WiFiNetworkDeathTest, NamesOutsideTheTablesAreProgrammingErrors) {
  // EXPECT_DEATH runs the call in a child process and matches the pattern against its error
  // output, so the abort doesn't end the test run.
  EXPECT_DEATH(WiFiNetwork::localizedStringForWPAAuthType(9), "Invalid auth type enum value: 9");
  EXPECT_DEATH(WiFiNetwork::localizedStringForWPACipherType(6),
               "Invalid cipher type enum value: 6");
  EXPECT_DEATH(WiFiNetwork::localizedStringForWPAAuthType(-1), "Invalid auth type");
}

}  // namespace
