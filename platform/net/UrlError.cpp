/*
 * Builds URL loading errors: a code is turned into a fixed English text, which goes with the
 * domain and code into a general error, and the failing URL is attached when there is one.
 */
#include "platform/net/UrlError.h"

namespace platform {
namespace {

const char* descriptionOf(UrlError::Code code) {
  switch (code) {
    case UrlError::kCancelled:
      return "cancelled";
    case UrlError::kTimedOut:
      return "The request timed out.";
    case UrlError::kUnsupportedUrl:
      return "unsupported URL";
    case UrlError::kCannotFindHost:
      return "A server with the specified hostname could not be found.";
    case UrlError::kCannotConnectToHost:
      return "Could not connect to the server.";
    case UrlError::kNetworkConnectionLost:
      return "The network connection was lost.";
    case UrlError::kHttpTooManyRedirects:
      return "too many HTTP redirects";
    case UrlError::kNotConnectedToInternet:
      return "The Internet connection appears to be offline.";
    case UrlError::kBadServerResponse:
      return "The server returned a bad response.";
    case UrlError::kUserCancelledAuthentication:
      return "The user cancelled authentication.";
    case UrlError::kSecureConnectionFailed:
      return "A secure connection to the server could not be made.";
    // Leaves the switch to share the final return with values outside the enum. Without a default
    // label, compilers can warn when a new code has no text here.
    case UrlError::kUnknown:
      break;
  }
  return "unknown error";
}

}  // namespace

Error UrlError::make(Code code, const std::string& failingUrl) {
  Error error = Error::make(kDomain, code, descriptionOf(code));
  // An empty URL leaves the key out altogether, so a reader can tell "no URL" from a value.
  if (!failingUrl.empty()) error = error.withUserInfoValue(kFailingUrlStringKey, failingUrl);
  return error;
}

}  // namespace platform
