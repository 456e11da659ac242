/*
 * Makes identifiers from random bytes and converts them to and from their 36-character text, with
 * both directions sharing one rule for where the dashes stand.
 */
#include "platform/core/Uuid.h"

#include "platform/core/Random.h"
#include "platform/core/Text.h"

namespace platform {
namespace {

constexpr std::size_t kTextLength = 36;

bool isDashPosition(std::size_t index) {
  return index == 8 || index == 13 || index == 18 || index == 23;
}

}  // namespace

Uuid Uuid::random() {
  Bytes bytes;
  Random::fill(bytes);
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
  if (text.size() != kTextLength) return std::nullopt;
  Bytes bytes{};
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isDashPosition(i)) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int value = platform::hexDigitValue(text[i]);
    if (value < 0) return std::nullopt;
    // Two digits fill one byte, high half first: "4F" gives 0x04, then 0x04 << 4 | 0x0F = 0x4F.
    bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] << 4 | value);
    ++nibble;
  }
  return Uuid(bytes);
}

std::string Uuid::string() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(kTextLength);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    // The length so far is the index of the next character, so after four bytes the text holds 8
    // characters and gets its first dash.
    if (isDashPosition(text.size())) text += '-';
    text += kDigits[bytes_[i] >> 4];
    text += kDigits[bytes_[i] & 0x0F];
  }
  return text;
}

}  // namespace platform
