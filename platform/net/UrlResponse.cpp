/*
 * Derives the typed fields of a response from its headers once, at construction, so that the
 * getters only return stored values. A missing or unusable header leaves the field at its default.
 */
#include "platform/net/UrlResponse.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/core/Text.h"

namespace platform {
namespace {}  // namespace

UrlResponse::UrlResponse(Url url, int statusCode, HttpHeaders headers)
    : url_(std::move(url)), statusCode_(statusCode), headers_(std::move(headers)) {
  if (const auto type = headers_.value("Content-Type")) {
    std::string_view rest = *type;
    // The text is cut at semicolons: "Text/HTML; charset="UTF-8"" gives the type "text/html" on
    // the first pass and the encoding "UTF-8" on the second. If charset is repeated, the last one
    // wins.
    for (bool first = true; first || !rest.empty(); first = false) {
      const auto semicolon = rest.find(';');
      const auto part = platform::trimmedAsciiWhitespace(rest.substr(0, semicolon));
      rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
      if (first) {
        mimeType_ = platform::asciiLowercased(part);
      } else if (platform::asciiLowercased(part.substr(0, 8)) == "charset=") {
        textEncodingName_ = part.substr(8);
        std::erase(textEncodingName_, '"');
      }
    }
  }
  if (const auto length = headers_.value("Content-Length")) {
    int64_t value = -1;
    const auto [end, error] =
        std::from_chars(length->data(), length->data() + length->size(), value);
    // The whole value must be a number that fits: "12x" stops early, "-5" is negative and an
    // overflow sets the error, so each leaves -1.
    if (error == std::errc() && end == length->data() + length->size() && value >= 0)
      expectedContentLength_ = value;
  }
}

std::string UrlResponse::description() const {
  return "<UrlResponse: " + url_.absoluteString() + " status " + std::to_string(statusCode_) + ">";
}

}  // namespace platform
