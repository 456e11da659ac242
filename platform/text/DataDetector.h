#pragma once

#include <string_view>
#include <vector>

#include "platform/text/TextCheckingResult.h"

namespace platform {

// Finds links and phone numbers in text, for the attributed label:
// - URLs with an http, https or ftp scheme, "mailto:" URLs, host names starting "www." and
//   host names ending in a common top-level domain ("example.com/path"); URLs without a
//   scheme get "http://";
// - e-mail addresses, as links to "mailto:" the address;
// - phone numbers: 7 to 15 digits, optionally after "+", in groups separated by single
//   spaces, hyphens or dots, an area code optionally in parentheses (dates such as
//   2014-05-06 are not numbers).
// Addresses (TextCheckingType::Address) are not detected: asking for them finds nothing.
// Trailing punctuation (".", ",", "!", "?", ";", ":", quotes, and closing brackets without an
// opening one inside the match) is not part of a match. Results are in text order and do not
// overlap; ranges count UTF-16 code units. Usable from any thread.
class DataDetector {
 public:
  explicit DataDetector(TextCheckingTypes types) : types_(types) {}

  TextCheckingTypes checkingTypes() const { return types_; }
  std::vector<TextCheckingResult> matches(std::u16string_view text) const;

 private:
  TextCheckingTypes types_;
};

}  // namespace platform
