#pragma once

#include <memory>
#include <optional>
#include <string>

#include "SetupLib/Source/AsyncOperationError.h"

// The error of a set-up step that failed for a reason of the set-up itself.
class PlixSetupError : public AsyncOperationError {
 public:
  static constexpr const char* kDomain = "com.veltra.PlixFramework.SetupLib.PlixSetupError";

  enum Code : long {
    kDeviceCommunicationNetworkError = 0,
    kDeviceIntegrityError = 1,
    kDeviceEncryptionError = 2,
    kConnectWifiTimedOut = 3,
    kConnectWifiFailed = 4,
    kSaveWifiFailed = 5,
    kFailedToAssociateToNetwork = 6,
    kTimedOutAssociatingToNetwork = 7,
    kDidNotReconnectToReadableSSID = 8,
    kCouldNotEstablishHotspotReachability = 9,
    kCouldNotFindDeviceWithSSDPScan = 10,
    kCouldNotCheckForPlixOffers = 11,
    kHTTPResponseTooLarge = 12,
    kUnknownSetupProtocol = 13,
  };

  // The code must be one of Code.
  PlixSetupError(long code, std::optional<platform::Error> cause = std::nullopt,
                 std::shared_ptr<AsyncOperation> failedOperation = nullptr);
  static PlixSetupError errorWithCode(long code,
                                      std::optional<platform::Error> cause = std::nullopt,
                                      std::shared_ptr<AsyncOperation> failedOperation = nullptr);

  // The fixed text of a code of Code.
  static std::string localizedDescriptionForCode(long code);
};
