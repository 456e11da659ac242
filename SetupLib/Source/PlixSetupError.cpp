/*
 * Builds set-up errors and supplies the fixed text for each code. Construction and text lookup
 * both check the code against the size of one table, so that table sets the valid range.
 * errorWithCode only forwards to the constructor, which checks the code while it initialises its
 * base.
 */
#include "SetupLib/Source/PlixSetupError.h"

#include <array>

#include "platform/core/Assert.h"
#include "platform/core/Format.h"

namespace {

// Indexed by PlixSetupError::Code, so the order must follow the enum: code 3 reads "connect_wifi
// timed out". A new code needs its text at the matching position here.
constexpr std::array<const char*, 14> kSetupErrorDescriptions = {
    "device communication network error",
    "device integrity error",
    "device encryption error",
    "connect_wifi timed out",
    "connect_wifi failed",
    "save_wifi failed",
    "failed to associate to network",
    "timed out associating to network",
    "didn't reconnect to a readable SSID",
    "couldn't establish hotspot reachability",
    "couldn't find device with ssdp scan",
    "couldn't check for plix offers",
    "http response too large",
    "unknown setup protocol",
};

// Negative codes count as huge ones, so one comparison rejects both.
bool isValidSetupErrorCode(long code) {
  return static_cast<unsigned long>(code) < kSetupErrorDescriptions.size();
}

// Hands the code back so that the check can sit inside the base-class initialiser, ahead of the
// base's construction.
long checkedSetupErrorCode(long code) {
  PLATFORM_ASSERT(isValidSetupErrorCode(code), platform::format("invalid error code %ld", code));
  return code;
}

}  // namespace

PlixSetupError::PlixSetupError(long code, std::optional<platform::Error> cause,
                               std::shared_ptr<AsyncOperation> failedOperation)
    : AsyncOperationError(kDomain, checkedSetupErrorCode(code), std::move(cause),
                          std::move(failedOperation)) {}

PlixSetupError PlixSetupError::errorWithCode(long code, std::optional<platform::Error> cause,
                                             std::shared_ptr<AsyncOperation> failedOperation) {
  return PlixSetupError(code, std::move(cause), std::move(failedOperation));
}

std::string PlixSetupError::localizedDescriptionForCode(long code) {
  PLATFORM_ASSERT(isValidSetupErrorCode(code), platform::format("invalid error code %ld", code));
  return kSetupErrorDescriptions[static_cast<size_t>(code)];
}
