#pragma once

// The device's "setup_state" values. Every value above 49 means the device is on the network.
enum SetupState : long {
  ClientOnlySetupStateRebooting = -1,  // the app's own state; devices never send it
  SetupStateUnknown = 0,
  SetupStateDisconnected = 10,
  SetupStateDisconnectedExternalClientAccessed = 11,
  SetupStateScanning = 20,
  SetupStateScanningWrongSSID = 21,
  SetupStateBeingConfigured = 30,
  SetupStateBeingConfiguredWrongPassword = 31,
  SetupStateBeingConfiguredPossiblyWrongPassword = 32,
  SetupStateObtainingIPAddress = 40,
  SetupStateObtainingIPAddressBadAP = 41,
  SetupStateCheckingGlobalConnectivity = 50,
  SetupStateCheckingGlobalConnectivityBadRouter = 51,
  SetupStateConnected = 60,
  SetupStateConnectedNotWifiSaved = 61,
  SetupStateConnectedUpdateOnly = 62,
};

// Connected, or far enough to count as connected.
inline bool setupStateIsConnected(long state) {
  return state > 49;
}

// A state the device reports when joining the network failed for good.
inline bool setupStateIsFailure(long state) {
  return state == SetupStateDisconnected || state == SetupStateDisconnectedExternalClientAccessed ||
         state == SetupStateScanningWrongSSID || state == SetupStateBeingConfiguredWrongPassword ||
         state == SetupStateObtainingIPAddressBadAP;
}
