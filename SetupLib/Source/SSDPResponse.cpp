/*
 * Turns the text of one SSDP answer into an SSDPResponse. The text is cut at each CRLF into views
 * of the caller's string; the first line decides okStatus, and the others are matched by header
 * name regardless of case. Nothing is refused here: a header that is missing or does not fit
 * leaves its field at the default, and judging the result is left to the caller.
 */
#include "SetupLib/Source/SSDPResponse.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <string_view>
#include <vector>

#include "platform/core/Text.h"

namespace {

std::vector<std::string_view> splitHeaderLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string_view::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // The rest after the last CRLF is kept even when empty, so the list has at least one element and
  // lines.front() is valid for empty text.
  lines.push_back(text.substr(start));
  return lines;
}

// Leading spaces, an optional sign and decimal digits; 0 without digits, clamped to 32 bits.
std::int32_t leadingInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Stopping here keeps value from overflowing on long digit runs, yet lets 2147483648 through,
    // so that "-2147483648" still gives INT_MIN. "99999999999" stops at 9999999999 and is clamped
    // to 2147483647.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  return static_cast<std::int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

SSDPResponse SSDPResponse::SSDPResponseWithHTTPResponse(const std::string& text) {
  SSDPResponse response;
  const auto lines = splitHeaderLines(text);
  response.okStatus = lines.front() == "HTTP/1.1 200 OK";
  for (size_t i = 1; i < lines.size(); ++i) {
    // The space is part of the separator: a line such as "EXT:" has none and is skipped.
    const auto separator = lines[i].find(": ");
    if (separator == std::string_view::npos) continue;
    const std::string_view name = lines[i].substr(0, separator);
    const std::string value(lines[i].substr(separator + 2));
    if (platform::equalsIgnoringAsciiCase(name, "CACHE-CONTROL")) {
      const auto maxAge = value.find("max-age=");
      if (maxAge != std::string::npos)
        response.expiration = leadingInteger(std::string_view(value).substr(maxAge + 8));
    } else if (platform::equalsIgnoringAsciiCase(name, "DATE")) {
      response.date = value;
    } else if (platform::equalsIgnoringAsciiCase(name, "LOCATION")) {
      response.location = value;
    } else if (platform::equalsIgnoringAsciiCase(name, "SERVER")) {
      response.server = value;
    } else if (platform::equalsIgnoringAsciiCase(name, "ST")) {
      response.searchTarget = value;
    } else if (platform::equalsIgnoringAsciiCase(name, "NTS")) {
      response.notification = value;
    } else if (platform::equalsIgnoringAsciiCase(name, "USN")) {
      // "uuid:abc::urn:x" gives "uuid:abc"; without "::" usn stays unset, and SSDPScanner drops
      // such an answer.
      const auto end = value.find("::");
      if (end != std::string::npos) response.usn = value.substr(0, end);
    }
  }
  return response;
}
