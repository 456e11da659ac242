/*
 * Builds errors in the SDK's own domain and maps their codes to fixed English texts. The
 * constructor passes any code on unchecked, while the text comes from a static lookup that needs
 * no error object.
 */
#include "SDK/Framework/Classes/PLXError.h"

#include "platform/core/Format.h"

PLXError::PLXError(long code, UserInfo additionalUserInfo)
    : platform::Error(kDomain, code, std::move(additionalUserInfo)) {}

std::string PLXError::enumDescriptionForCode(long code) {
  switch (code) {
    case kNetwork:
      return "Network connection error";
    case kTimeout:
      return "Network connection timed out";
    case kDeviceAuthentication:
      return "Device authentication failure";
    case kInvalidRequest:
      return "Invalid request";
    case kCancelled:
      return "Request was cancelled";
    case kReplaced:
      return "Request was replaced";
    case kNotAllowed:
      return "Request is not allowed";
    case kDuplicateRequest:
      return "Duplicate request";
    case kApplicationNotFound:
      return "Application was not found";
    case kApplicationNotRunning:
      return "Application is not running";
    case kInvalidApplicationSessionID:
      return "Invalid application session ID";
    case kMediaLoadFailed:
      return "Media failed to load";
    case kInvalidMediaPlayerState:
      return "Invalid media player state";
    case kAppDidEnterBackground:
      return "App went to background";
    case kUnexpectedDisconnect:
      return "Unexpected disconnect";
    case kUnknown:
      return "Unknown error";
    // Catches every value without a case, so 9 gives "Invalid error code 9". A new enumerator
    // needs its own case above, or it will be reported as invalid too.
    default:
      return platform::format("Invalid error code %ld", code);
  }
}
