/*
 * Builds the error for a page an engine will not show, pairing its code with fixed English text.
 */
#include "platform/ui/WebViewError.h"

#include "platform/net/UrlError.h"

namespace platform {
namespace {

const char* descriptionOf(WebViewError::Code code) {
  switch (code) {
    case WebViewError::kCannotShowMimeType:
      return "Content with the specified MIME type can’t be shown.";
    case WebViewError::kCannotShowUrl:
      return "The URL can’t be shown.";
    case WebViewError::kFrameLoadInterrupted:
      return "Frame load interrupted";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "";
}

}  // namespace

Error WebViewError::make(Code code, const std::string& failingUrl) {
  Error error = Error::make(kDomain, code, descriptionOf(code));
  // Without a URL the key is left out, not set to empty text.
  if (failingUrl.empty()) return error;
  return error.withUserInfoValue(UrlError::kFailingUrlStringKey, failingUrl);
}

}  // namespace platform
