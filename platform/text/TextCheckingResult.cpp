/*
 * Builds results through one factory per kind, each filling only the field its kind uses, and
 * prints them by that kind. Equality compares all fields, so the ones left at their defaults don't
 * disturb it.
 */
#include "platform/text/TextCheckingResult.h"

#include "platform/core/Format.h"

namespace platform {

TextCheckingResult TextCheckingResult::linkCheckingResult(TextRange range, Url url) {
  TextCheckingResult result(TextCheckingType::Link, range);
  result.url_ = std::move(url);
  return result;
}

TextCheckingResult TextCheckingResult::phoneNumberCheckingResult(TextRange range,
                                                                 std::string phoneNumber) {
  TextCheckingResult result(TextCheckingType::PhoneNumber, range);
  result.phoneNumber_ = std::move(phoneNumber);
  return result;
}

TextCheckingResult TextCheckingResult::addressCheckingResult(TextRange range) {
  return TextCheckingResult(TextCheckingType::Address, range);
}

std::string TextCheckingResult::description() const {
  switch (type_) {
    case TextCheckingType::Link:
      // A link result without a URL prints an empty string in its place.
      return format("{link %@ %@}", range_, url_ ? url_->absoluteString() : std::string());
    case TextCheckingType::PhoneNumber:
      return format("{phone number %@ %@}", range_, phoneNumber_);
    case TextCheckingType::Address:
      // Leaves the switch so that the function ends in a return whatever type_ holds.
      break;
  }
  return format("{address %@}", range_);
}

}  // namespace platform
