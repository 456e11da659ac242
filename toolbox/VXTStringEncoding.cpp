/*
 * Encodes bytes as text over an alphabet whose size is a power of two, and decodes it again. A
 * factory method builds two tables, value to character and character to value or negative marker;
 * the setup methods then change only the second table and the padding settings. Encoding and
 * decoding first run a template chosen by the bits per character over whole groups, then finish
 * the remainder bit by bit. Finish the setup before sharing an encoding between threads, as the
 * tables have no lock.
 */
#include "toolbox/VXTStringEncoding.h"

#include <cstring>
#include <numeric>

#include "platform/core/Assert.h"
#include "platform/core/Format.h"

namespace {

constexpr const char* kBase32Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr const char* kBase32HexAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
constexpr const char* kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr const char* kBase64WebsafeAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The result is used without a null test, so the alphabet must pass the checks in
// stringEncodingWithString.
std::shared_ptr<VXTStringEncoding> paddedEncoding(std::string_view alphabet) {
  auto encoding = VXTStringEncoding::stringEncodingWithString(alphabet);
  encoding->setPaddingChar('=');
  encoding->setDoPad(true);
  return encoding;
}

// Groups of whole blocks (lcm(8, Shift) bits each) that fill most of a 64-bit word.
template <int Shift>
struct Group {
  // A block is the shortest run that is whole in both bytes and characters. For Shift 6 it has 24
  // bits and two fit, so a group is 48 bits: 6 bytes or 8 characters. For Shift 5 it has 40 bits
  // and one fits: 5 bytes or 8 characters.
  static constexpr int kBlockBits = std::lcm(8, Shift);
  static constexpr int kBits = kBlockBits * (64 / kBlockBits);
  static constexpr int kBytes = kBits / 8;
  static constexpr int kChars = kBits / Shift;
  static constexpr std::uint64_t kMask = (1u << Shift) - 1;
};

std::uint64_t loadBigEndian64(const std::uint8_t* in) {
  // Copying with memcpy allows any alignment. The swap then puts the first byte in the top bits,
  // given a little-endian machine.
  std::uint64_t word;
  std::memcpy(&word, in, sizeof word);
  return __builtin_bswap64(word);
}

void storeBigEndian64(std::uint8_t* out, std::uint64_t word) {
  word = __builtin_bswap64(word);
  std::memcpy(out, &word, sizeof word);
}

// Encodes whole groups; answers the bytes consumed. Reads 8 bytes at a time while that many
// remain, so the last group or two take the byte-wise load.
template <int Shift>
std::size_t encodeGroups(const std::uint8_t* in, std::size_t n, char* out, const char* map) {
  using G = Group<Shift>;
  std::size_t done = 0;
  for (; done + G::kBytes <= n; done += G::kBytes, out += G::kChars) {
    std::uint64_t bits;
    if (n - done >= 8) {
      // Drops the loaded bytes that belong to the next group: for Shift 6 the word moves right by
      // 16 and 6 bytes remain. kBits is 40 to 64 for the shifts in use, so the shift count stays
      // below 64.
      bits = loadBigEndian64(in + done) >> (64 - G::kBits);
    } else {
      bits = 0;
      for (int i = 0; i < G::kBytes; ++i) bits = (bits << 8) | in[done + i];
    }
    for (int c = 0; c < G::kChars; ++c)
      out[c] = map[(bits >> (G::kBits - Shift * (c + 1))) & G::kMask];
  }
  return done;
}

// Decodes whole groups until one holds a marker; answers the characters consumed.
template <int Shift>
std::size_t decodeGroups(const char* in, std::size_t n, std::uint8_t* out, std::size_t capacity,
                         const std::int8_t* reverse) {
  using G = Group<Shift>;
  std::size_t done = 0;
  std::size_t written = 0;
  for (; done + G::kChars <= n; done += G::kChars, written += G::kBytes) {
    std::uint64_t bits = 0;
    int any = 0;
    for (int c = 0; c < G::kChars; ++c) {
      const int value = reverse[static_cast<unsigned char>(in[done + c])];
      // Markers are negative, so a single one leaves the sign bit set in the combined value, and
      // one test after the loop covers the group.
      any |= value;
      // A negative marker spoils the word, but then the group is left to decodeRest.
      bits |= static_cast<std::uint64_t>(value) << (G::kBits - Shift * (c + 1));
    }
    // Nothing of this group has been stored or counted yet, so decodeRest can start at its first
    // character.
    if (any < 0) break;
    // The store always writes 8 bytes, even for a group of 5 or 6, so it needs that much room. The
    // extra zero bytes are overwritten by later output or cut off by the resize in decode.
    if (capacity - written >= 8) {
      storeBigEndian64(out + written, bits << (64 - G::kBits));
    } else {
      for (int i = 0; i < G::kBytes; ++i)
        out[written + i] = static_cast<std::uint8_t>(bits >> (G::kBits - 8 * (i + 1)));
    }
  }
  return done;
}

using EncodeFn = std::size_t (*)(const std::uint8_t*, std::size_t, char*, const char*);
using DecodeFn = std::size_t (*)(const char*, std::size_t, std::uint8_t*, std::size_t,
                                 const std::int8_t*);

// The factory accepts 2 to 128 characters, so shift is 1 to 7 and the null entry at 0 is not
// reached.
EncodeFn encoderFor(int shift) {
  static constexpr EncodeFn table[] = {nullptr,         encodeGroups<1>, encodeGroups<2>,
                                       encodeGroups<3>, encodeGroups<4>, encodeGroups<5>,
                                       encodeGroups<6>, encodeGroups<7>};
  return table[shift];
}

DecodeFn decoderFor(int shift) {
  static constexpr DecodeFn table[] = {nullptr,         decodeGroups<1>, decodeGroups<2>,
                                       decodeGroups<3>, decodeGroups<4>, decodeGroups<5>,
                                       decodeGroups<6>, decodeGroups<7>};
  return table[shift];
}

// NSData-style text: hexadecimal in groups of four bytes.
std::string dataDescription(std::string_view bytes) {
  std::string text = "<";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0 && i % 4 == 0) text += ' ';
    text += platform::format("%02x", static_cast<unsigned char>(bytes[i]));
  }
  return text + ">";
}

}  // namespace

VXTStringEncoding::VXTStringEncoding(platform::PassKey<VXTStringEncoding>, std::string alphabet,
                                     int shift)
    : charMap_(std::move(alphabet)),
      shift_(shift),
      mask_((1 << shift) - 1),
      padLen_(std::lcm(8, shift) / shift) {
  reverseCharMap_.fill(kUnknown);
}

std::shared_ptr<VXTStringEncoding> VXTStringEncoding::stringEncodingWithString(
    std::string_view alphabet) {
  const std::size_t length = alphabet.size();
  // Only a power of two has no bit in common with the number below it: 32 & 31 is 0, 33 & 32 is
  // 32. Other sizes would not give a whole number of bits per character.
  if (length < 2 || length > 128 || (length & (length - 1)) != 0) return nullptr;
  int shift = 0;
  while ((std::size_t{1} << shift) < length) ++shift;
  auto encoding = std::make_shared<VXTStringEncoding>(platform::PassKey<VXTStringEncoding>(),
                                                      std::string(alphabet), shift);
  for (std::size_t i = 0; i < length; ++i) {
    const auto code = static_cast<unsigned char>(alphabet[i]);
    // A repeated character would stand for two values and could not be decoded.
    if (code >= 128 || encoding->reverseCharMap_[code] != kUnknown) return nullptr;
    encoding->reverseCharMap_[code] = static_cast<std::int8_t>(i);
  }
  return encoding;
}

std::shared_ptr<VXTStringEncoding> VXTStringEncoding::binaryStringEncoding() {
  return stringEncodingWithString("01");
}

std::shared_ptr<VXTStringEncoding> VXTStringEncoding::hexStringEncoding() {
  auto encoding = stringEncodingWithString("0123456789ABCDEF");
  // Lets lower-case digits decode too; encoding still writes upper case, as charMap_ is unchanged.
  encoding->addDecodeSynonyms("AaBbCcDdEeFf");
  return encoding;
}

std::shared_ptr<VXTStringEncoding> VXTStringEncoding::rfc4648Base32StringEncoding() {
  return paddedEncoding(kBase32Alphabet);
}

std::shared_ptr<VXTStringEncoding> VXTStringEncoding::rfc4648Base32HexStringEncoding() {
  return paddedEncoding(kBase32HexAlphabet);
}

std::shared_ptr<VXTStringEncoding> VXTStringEncoding::crockfordBase32StringEncoding() {
  auto encoding = stringEncodingWithString("0123456789ABCDEFGHJKMNPQRSTVWXYZ");
  // "U" is in neither string, so it stays unknown and makes decoding fail.
  encoding->addDecodeSynonyms("0oO1iIlLAaBbCcDdEeFfGgHhJjKkMmNnPpQqRrSsTtVvWwXxYyZz");
  return encoding;
}

std::shared_ptr<VXTStringEncoding> VXTStringEncoding::rfc4648Base64StringEncoding() {
  return paddedEncoding(kBase64Alphabet);
}

std::shared_ptr<VXTStringEncoding> VXTStringEncoding::rfc4648Base64WebsafeStringEncoding() {
  return paddedEncoding(kBase64WebsafeAlphabet);
}

// A character that already has a meaning sets the current value, and the unmapped ones after it
// take that value. In "0oO1iI" the "0" makes "o" and "O" mean 0, then the "1" makes "i" and "I"
// mean 1. Order therefore matters: each group must begin with a mapped character.
void VXTStringEncoding::addDecodeSynonyms(std::string_view synonyms) {
  std::int8_t current = kUnknown;
  for (const char ch : synonyms) {
    const auto code = static_cast<unsigned char>(ch);
    if (code >= 128) continue;
    if (reverseCharMap_[code] != kUnknown)
      current = reverseCharMap_[code];
    else
      reverseCharMap_[code] = current;
  }
}

// Ignored characters must not be in the alphabet or mapped otherwise. The first one met in a text
// ends the group-wise decoding, and the rest goes through decodeRest one character at a time.
void VXTStringEncoding::ignoreCharacters(std::string_view characters) {
  for (const char ch : characters) {
    const auto code = static_cast<unsigned char>(ch);
    if (code >= 128) continue;
    PLATFORM_ASSERT(reverseCharMap_[code] == kUnknown, "Character already mapped");
    reverseCharMap_[code] = kIgnored;
  }
}

void VXTStringEncoding::setPaddingChar(char paddingChar) {
  paddingChar_ = paddingChar;
  const auto code = static_cast<unsigned char>(paddingChar);
  // Replaces whatever the character meant before, so it must not come from the alphabet. A padding
  // character set earlier keeps its marker.
  if (code < 128) reverseCharMap_[code] = kPadding;
}

std::string VXTStringEncoding::encode(std::span<const std::uint8_t> data) const {
  const std::size_t n = data.size();
  if (n == 0) return {};
  // Rounds up to whole characters, then to whole blocks: one byte at 6 bits gives (8 + 5) / 6 = 2,
  // padded to 4.
  std::size_t length = (n * 8 + shift_ - 1) / shift_;
  if (doPad_) length = (length + padLen_ - 1) / padLen_ * padLen_;
  std::string out(length, '\0');

  const std::size_t consumed = encoderFor(shift_)(data.data(), n, out.data(), charMap_.data());
  std::size_t written = consumed * 8 / shift_;
  // The last partial block, zero-filled on the right.
  std::uint32_t buffer = 0;
  int held = 0;
  // Runs on after the input ends until no bits are held. For the byte 0x4D in base 64, the top six
  // bits give 19, "T"; the remaining 01 is filled up to 010000, 16, "Q"; padding then makes
  // "TQ==".
  for (std::size_t i = consumed; i < n || held > 0;) {
    // One byte is enough to refill, since shift_ is at most 7.
    if (held < shift_) {
      if (i < n) {
        buffer = (buffer << 8) | data[i++];
        held += 8;
      } else {
        buffer <<= (shift_ - held);
        held = shift_;
      }
    }
    out[written++] = charMap_[(buffer >> (held - shift_)) & mask_];
    held -= shift_;
  }
  if (doPad_)
    while (written < length) out[written++] = paddingChar_;
  PLATFORM_ASSERT(written == length, "Underflowed output buffer");
  return out;
}

std::string VXTStringEncoding::encodeString(std::string_view text) const {
  return encode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::optional<std::vector<std::uint8_t>> VXTStringEncoding::decode(std::string_view text) const {
  // An upper limit, because padding and ignored characters count here but yield no bytes: "TQ=="
  // reserves 3 and is cut to 1 below.
  const std::size_t capacity = text.size() * shift_ / 8;
  std::vector<std::uint8_t> out(capacity);
  const std::size_t consumed =
      decoderFor(shift_)(text.data(), text.size(), out.data(), capacity, reverseCharMap_.data());
  // Whole groups end on a byte boundary, so this division has no remainder.
  const auto written = decodeRest(text, consumed, out.data(), consumed * shift_ / 8, capacity);
  if (!written) return std::nullopt;
  out.resize(*written);
  return out;
}

std::optional<std::size_t> VXTStringEncoding::decodeRest(std::string_view text,
                                                         std::size_t position, std::uint8_t* out,
                                                         std::size_t written,
                                                         std::size_t capacity) const {
  std::uint32_t buffer = 0;
  int held = 0;
  bool padding = false;
  for (; position < text.size(); ++position) {
    const int value = reverseCharMap_[static_cast<unsigned char>(text[position])];
    if (value == kIgnored) continue;
    if (value == kUnknown) return std::nullopt;
    if (value == kPadding) {
      padding = true;
      continue;
    }
    // After padding only more padding or ignored characters may follow, so two padded texts joined
    // together are refused.
    if (padding) return std::nullopt;
    buffer = (buffer << shift_) | static_cast<std::uint32_t>(value);
    held += shift_;
    // At most 7 bits wait here and a character adds at most 7, so one byte per character is the
    // most that can be completed.
    if (held >= 8) {
      held -= 8;
      PLATFORM_ASSERT(written < capacity, "Overflowed buffer");
      out[written++] = static_cast<std::uint8_t>(buffer >> held);
      // Clears the bits just written, so that the check after the loop sees only leftover ones.
      buffer &= (1u << held) - 1;
    }
  }
  // Leftover bits must be the zeros that encoding filled in: "TQ" leaves 0000 and is accepted,
  // "TR" leaves 0001 and is refused.
  if (held > 0 && buffer != 0) return std::nullopt;
  return written;
}

// The decoded bytes are copied as they are, without a check that they form UTF-8.
std::optional<std::string> VXTStringEncoding::stringByDecoding(std::string_view text) const {
  auto bytes = decode(text);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::string VXTStringEncoding::description() const {
  // 1 << shift_ is the alphabet's size, so 6 bits print as "Base64".
  return platform::format("<Base%d StringEncoder: %@>", 1 << shift_, dataDescription(charMap_));
}
