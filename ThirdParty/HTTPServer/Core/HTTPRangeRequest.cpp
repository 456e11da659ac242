/*
 * Turns the text of a Range field into byte ranges that lie inside a body of known length. parse()
 * checks the unit, cuts the rest at commas, has parseItem() resolve each piece to a location and a
 * length, then sorts the result and looks for overlaps. One bad piece gives up the whole field, so
 * a caller never gets part of what was asked.
 */
#include "ThirdParty/HTTPServer/Core/HTTPRangeRequest.h"

#include <algorithm>

#include "ThirdParty/HTTPServer/Core/HTTPMessage.h"
#include "ThirdParty/HTTPServer/Core/QLNumber.h"
#include "platform/core/Text.h"

namespace {

// With a length of 1000, "7" gives {7, 1}, "0-499" gives {0, 500}, "900-" gives {900, 100} and
// "-200" gives {800, 200}.
std::optional<QLRange> parseItem(std::string_view item, uint64_t length) {
  item = HTTPMessage::trimmed(item);
  const auto dash = item.find('-');
  if (dash == std::string_view::npos) {
    const auto single = QLNumber::decimalDigits(item);
    if (!single || *single >= length) return std::nullopt;
    return QLRange{*single, 1};
  }
  const auto firstText = HTTPMessage::trimmed(item.substr(0, dash));
  const auto lastText = HTTPMessage::trimmed(item.substr(dash + 1));
  const auto first = firstText.empty() ? std::nullopt : QLNumber::decimalDigits(firstText);
  const auto last = lastText.empty() ? std::nullopt : QLNumber::decimalDigits(lastText);
  // An empty side is allowed, a side that fails to parse is not; without this test "x-5" would
  // pass for the suffix "-5".
  if ((!firstText.empty() && !first) || (!lastText.empty() && !last)) return std::nullopt;
  if (first && last) {
    if (*first > *last || *last >= length) return std::nullopt;
    // As last is below length, the count is at most length and cannot wrap.
    return QLRange{*first, *last - *first + 1};
  }
  if (first) {
    if (*first >= length) return std::nullopt;
    return QLRange{*first, length - *first};
  }
  // A suffix of no bytes selects nothing.
  if (last && *last > 0 && *last <= length) return QLRange{length - *last, *last};
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<QLRange>> HTTPRangeRequest::parse(std::string_view field,
                                                            uint64_t contentLength) {
  const auto equals = field.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  if (!platform::equalsIgnoringAsciiCase(HTTPMessage::trimmed(field.substr(0, equals)), "bytes"))
    return std::nullopt;
  std::string_view rest = HTTPMessage::trimmed(field.substr(equals + 1));
  std::vector<QLRange> ranges;
  for (;;) {
    const auto comma = rest.find(',');
    // Tested before the next item is parsed: kMaxRanges items pass, one more fails the field.
    if (ranges.size() == kMaxRanges) return std::nullopt;
    const auto range = parseItem(rest.substr(0, comma), contentLength);
    if (!range) return std::nullopt;
    ranges.push_back(*range);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  std::sort(ranges.begin(), ranges.end(),
            [](const QLRange& a, const QLRange& b) { return a.ddrangeCompare(b) < 0; });
  // Sorted by location, any overlap shows between neighbours.
  for (size_t i = 1; i < ranges.size(); ++i)
    if (QLIntersectionRange(ranges[i - 1], ranges[i]).length > 0) return std::nullopt;
  return ranges;
}
