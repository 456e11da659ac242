#include "SetupLib/Source/PlixSetupError.h"

#include <array>

#include "platform/core/Assert.h"
#include "platform/core/Format.h"

namespace {

constexpr std::array<const char*, 14> kDescriptions = {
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
bool isValidCode(long code) {
  return static_cast<unsigned long>(code) < kDescriptions.size();
}

long checkedCode(long code) {
  PLATFORM_ASSERT(isValidCode(code), platform::format("invalid error code %ld", code));
  return code;
}

}  // namespace

PlixSetupError::PlixSetupError(long code, std::optional<platform::Error> cause,
                               std::shared_ptr<AsyncOperation> failedOperation)
    : AsyncOperationError(kDomain, checkedCode(code), std::move(cause),
                          std::move(failedOperation)) {}

PlixSetupError PlixSetupError::errorWithCode(long code, std::optional<platform::Error> cause,
                                             std::shared_ptr<AsyncOperation> failedOperation) {
  return PlixSetupError(code, std::move(cause), std::move(failedOperation));
}

std::string PlixSetupError::localizedDescriptionForCode(long code) {
  PLATFORM_ASSERT(isValidCode(code), platform::format("invalid error code %ld", code));
  return kDescriptions[static_cast<size_t>(code)];
}
