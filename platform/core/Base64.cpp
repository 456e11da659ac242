/*
 * Converts between bytes and Base64 text by packing three bytes, or four 6-bit values, into the
 * low 24 bits of a group. Encoding indexes the alphabet; decoding uses the reverse table, built
 * from that alphabet at compile time, and gives up at the first character that can't stand where
 * it is.
 */
#include "platform/core/Base64.h"

#include <array>

namespace platform {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kNotInAlphabet = -1;

constexpr std::array<int, 256> makeDecodeTable() {
  std::array<int, 256> table{};
  for (int& value : table) value = kNotInAlphabet;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr auto kDecodeTable = makeDecodeTable();

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> data) {
  std::string text;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((data.size() + 2) / 3 * 4);
  for (size_t i = 0; i < data.size(); i += 3) {
    const size_t left = data.size() - i;
    // Missing bytes count as zero bits: the single byte 0xFF makes the group 0xFF0000, which
    // encodes as "/w==".
    const uint32_t group = (uint32_t{data[i]} << 16) | (left > 1 ? uint32_t{data[i + 1]} << 8 : 0) |
                           (left > 2 ? uint32_t{data[i + 2]} : 0);
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    text += left > 2 ? kAlphabet[group & 63] : '=';
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  uint32_t group = 0;
  size_t inGroup = 0;
  size_t padding = 0;
  bool paddedGroupEnded = false;
  for (const char c : text) {
    if (isSpace(c)) continue;
    if (paddedGroupEnded) return std::nullopt;  // nothing may follow a padded group
    if (c == '=') {
      // Padding fills the last one or two places of a group.
      if (inGroup < 2 || ++padding > 2) return std::nullopt;
    } else {
      const int value = kDecodeTable[static_cast<unsigned char>(c)];
      if (value == kNotInAlphabet || padding > 0) return std::nullopt;
      // The first value fills bits 18 to 23, the fourth bits 0 to 5.
      group |= static_cast<uint32_t>(value) << (18 - 6 * inGroup);
    }
    if (++inGroup < 4) continue;
    bytes.push_back(static_cast<std::uint8_t>(group >> 16));
    if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(group >> 8));
    if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(group));
    paddedGroupEnded = padding > 0;
    group = 0;
    inGroup = 0;
  }
  // Text that stops inside a group, such as "/w", gives none; empty text gives an empty vector.
  if (inGroup != 0) return std::nullopt;
  return bytes;
}

}  // namespace platform
