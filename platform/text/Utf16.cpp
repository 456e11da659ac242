/*
 * Converts text one code point at a time: decodeUtf8 feeds appendUtf16 in one direction,
 * codePointAt feeds appendUtf8 in the other. Both decoders report how far they went and advance by
 * at least one unit on bad input, so the loops end.
 */
#include "platform/text/Utf16.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf16(std::u16string& out, char32_t codePoint) {
  if (codePoint < 0x10000) {
    out.push_back(static_cast<char16_t>(codePoint));
    return;
  }
  // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give 0xD83D and the lower ten, 0x200, give
  // 0xDE00.
  codePoint -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}

// Decodes one UTF-8 sequence at text[i], advancing i; malformed sequences give U+FFFD and
// consume one byte.
char32_t decodeUtf8(std::string_view text, std::size_t& i) {
  // char may be signed, so bytes from 0x80 up would otherwise compare as negative.
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  int extra = 0;
  char32_t codePoint = 0;
  // The smallest code point that needs this many bytes; anything below it is an overlong form,
  // such as C0 80 for zero.
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, codePoint = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, codePoint = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, codePoint = lead & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  // i + extra is the index of the sequence's last byte, which must exist before the loop reads it.
  if (i + extra >= text.size()) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
  }
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    // Only the lead byte is consumed, so the continuation bytes are then rejected one by one: ED
    // A0 80, an encoded surrogate, gives three U+FFFD.
    ++i;
    return kReplacement;
  }
  i += extra + 1;
  return codePoint;
}

}  // namespace

// Does not check the code point; utf8FromUtf16 passes none that is a surrogate, as codePointAt has
// replaced those. U+00E9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

std::u16string utf16FromUtf8(std::string_view text) {
  std::u16string out;
  // Enough for any input, since no UTF-8 sequence yields more UTF-16 units than it has bytes.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) appendUtf16(out, decodeUtf8(text, i));
  return out;
}

std::string utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(text.size());) {
    const CodePointAt at = codePointAt(text, i);
    appendUtf8(out, at.codePoint);
    i += at.length;
  }
  return out;
}

// The index must lie inside the text; only the second unit of a pair is checked against the end.
CodePointAt codePointAt(std::u16string_view text, std::int32_t index) {
  const char16_t unit = text[index];
  if (isHighSurrogate(unit) && index + 1 < static_cast<std::int32_t>(text.size()) &&
      isLowSurrogate(text[index + 1])) {
    const char32_t high = unit - 0xD800;
    const char32_t low = text[index + 1] - 0xDC00;
    return {0x10000 + (high << 10) + low, 2};
  }
  if (isHighSurrogate(unit) || isLowSurrogate(unit)) return {kReplacement, 1};
  return {unit, 1};
}

}  // namespace platform
