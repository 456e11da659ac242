/*
 * Wraps the platform's MD5, SHA-1 and Base64 encoding in plain byte vectors and strings, and does
 * hexadecimal output and Base64 decoding itself. The functions share no state apart from a
 * constant decode table, built at compile time, that base64Decoded looks up for each input
 * character.
 */
#include "ThirdParty/HTTPServer/Core/QLData.h"

#include <array>

#include "platform/core/Base64.h"
#include "platform/security/Digest.h"

namespace QLData {

namespace {

// 0-63 for the alphabet, kSkip for everything else but "=".
constexpr uint8_t kSkip = 0xFF;
// Both markers lie above 63, so they can't be mistaken for a six-bit value.
constexpr uint8_t kPad = 0xFE;

// Every entry starts as kSkip, so a byte that isn't set below is ignored by the decoder.
constexpr std::array<uint8_t, 256> makeDecodeTable() {
  std::array<uint8_t, 256> table{};
  for (auto& entry : table) entry = kSkip;
  for (int i = 0; i < 26; ++i) {
    table['A' + i] = static_cast<uint8_t>(i);
    table['a' + i] = static_cast<uint8_t>(26 + i);
  }
  for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<uint8_t>(52 + i);
  table['+'] = 62;
  table['/'] = 63;
  table['='] = kPad;
  return table;
}

constexpr auto kDecodeTable = makeDecodeTable();

}  // namespace

Bytes md5Digest(std::span<const uint8_t> data) {
  const auto digest = platform::Digest::md5(data);
  return Bytes(digest.begin(), digest.end());
}

Bytes sha1Digest(std::span<const uint8_t> data) {
  const auto digest = platform::Digest::sha1(data);
  return Bytes(digest.begin(), digest.end());
}

std::string hexStringValue(std::span<const uint8_t> data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(data.size() * 2);
  for (const uint8_t byte : data) {
    // High half first: 0x2F gives "2", then "f".
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

std::string base64Encoded(std::span<const uint8_t> data) {
  return platform::base64Encode(data);
}

Bytes base64Decoded(std::string_view text) {
  Bytes result;
  result.reserve(text.size() / 4 * 3);
  uint32_t group = 0;
  int count = 0;
  for (const char c : text) {
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    const uint8_t value = kDecodeTable[static_cast<uint8_t>(c)];
    if (value == kSkip) continue;
    if (value == kPad) {
      // Padding after one or two values gives one more byte, after three two more.
      if (count == 1) result.push_back(static_cast<uint8_t>(group << 2));
      if (count == 2) result.push_back(static_cast<uint8_t>(group >> 4));
      // Three values hold 18 bits, of which the lowest two are filler. "TWE=" gives 19, 22 and 4,
      // so group is 79236; shifted by 10 and by 2, its low bytes are 77 and 97, "Ma".
      if (count == 3) {
        result.push_back(static_cast<uint8_t>(group >> 10));
        result.push_back(static_cast<uint8_t>(group >> 2));
      }
      return result;
    }
    group = (group << 6) | value;
    if (++count == 4) {
      result.push_back(static_cast<uint8_t>(group >> 16));
      result.push_back(static_cast<uint8_t>(group >> 8));
      result.push_back(static_cast<uint8_t>(group));
      group = 0;
      count = 0;
    }
  }
  return result;
}

// The span borrows the text's memory, so that memory must outlive it.
std::span<const uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace QLData
