#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Url.h"
#include "platform/text/TextRange.h"

namespace platform {

// Kinds of things found in text. The values are the platform's bits; a set of them is a
// TextCheckingTypes mask.
enum class TextCheckingType : std::uint64_t {
  Address = 1ull << 4,
  Link = 1ull << 5,
  PhoneNumber = 1ull << 11,
};
using TextCheckingTypes = std::uint64_t;

inline constexpr TextCheckingTypes textCheckingTypes(TextCheckingType type) {
  return static_cast<TextCheckingTypes>(type);
}

// One thing found in (or attached to) text: its kind, its range in UTF-16 code units, and the
// URL of a link or the number of a phone number as written.
class TextCheckingResult {
 public:
  static TextCheckingResult linkCheckingResult(TextRange range, Url url);
  static TextCheckingResult phoneNumberCheckingResult(TextRange range, std::string phoneNumber);
  // A postal address; its text is the text of the range.
  static TextCheckingResult addressCheckingResult(TextRange range);

  TextCheckingType resultType() const { return type_; }
  TextRange range() const { return range_; }
  // Set for links.
  const std::optional<Url>& url() const { return url_; }
  // Set for phone numbers.
  const std::string& phoneNumber() const { return phoneNumber_; }

  bool operator==(const TextCheckingResult&) const = default;
  std::string description() const;

 private:
  TextCheckingResult(TextCheckingType type, TextRange range) : type_(type), range_(range) {}

  TextCheckingType type_;
  TextRange range_;
  std::optional<Url> url_;
  std::string phoneNumber_;
};

}  // namespace platform
