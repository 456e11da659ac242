/*
 * Builds request errors from checked codes and maps each code to a fixed text. Construction and
 * text lookup both assert the same range, 1 to the size of the table.
 */
#include "SetupLib/Source/NetworkRequestError.h"

#include <array>

#include "platform/core/Assert.h"

namespace {

// In the order of Code, which starts at 1: code 4 reads index 3, "invalid response received". A
// new code needs its text at the matching place.
constexpr std::array<const char*, 8> kNetworkRequestDescriptions = {
    "request cancelled", "network I/O error", "network I/O timeout", "invalid response received",
    "entity not found",  "access denied",     "server busy",         "operation not supported",
};

bool isValidNetworkRequestCode(long code) {
  return code >= 1 && code <= static_cast<long>(kNetworkRequestDescriptions.size());
}

long checkedNetworkRequestCode(long code) {
  PLATFORM_ASSERT(isValidNetworkRequestCode(code), "invalid error code");
  return code;
}

}  // namespace

NetworkRequestError::NetworkRequestError(long code, UserInfo additionalUserInfo)
    : platform::Error(kDomain, checkedNetworkRequestCode(code), std::move(additionalUserInfo)) {}

std::string NetworkRequestError::localizedDescriptionForCode(long code) {
  PLATFORM_ASSERT(isValidNetworkRequestCode(code), "invalid error code");
  return kNetworkRequestDescriptions[static_cast<size_t>(code - 1)];
}
