#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/PassKey.h"

// Encodes bytes as text over any alphabet whose size is a power of two (2 to 128 characters)
// and decodes it back. Configure (synonyms, ignored characters, padding) before sharing; after
// that an encoder is immutable and may be used from any thread.
class VXTStringEncoding {
 public:
  static std::shared_ptr<VXTStringEncoding> stringEncodingWithString(std::string_view alphabet);

  static std::shared_ptr<VXTStringEncoding> binaryStringEncoding();
  static std::shared_ptr<VXTStringEncoding> hexStringEncoding();
  static std::shared_ptr<VXTStringEncoding> rfc4648Base32StringEncoding();
  static std::shared_ptr<VXTStringEncoding> rfc4648Base32HexStringEncoding();
  static std::shared_ptr<VXTStringEncoding> crockfordBase32StringEncoding();
  static std::shared_ptr<VXTStringEncoding> rfc4648Base64StringEncoding();
  static std::shared_ptr<VXTStringEncoding> rfc4648Base64WebsafeStringEncoding();

  // Each group is a mapped character followed by characters that decode like it.
  void addDecodeSynonyms(std::string_view synonyms);
  void ignoreCharacters(std::string_view characters);
  bool doPad() const { return doPad_; }
  void setDoPad(bool doPad) { doPad_ = doPad; }
  void setPaddingChar(char paddingChar);

  std::string encode(std::span<const std::uint8_t> data) const;
  std::string encodeString(std::string_view text) const;
  // Empty for non-ASCII input, an unknown character, data after padding or non-zero
  // leftover bits.
  std::optional<std::vector<std::uint8_t>> decode(std::string_view text) const;
  std::optional<std::string> stringByDecoding(std::string_view text) const;

  std::string description() const;

  VXTStringEncoding(platform::PassKey<VXTStringEncoding>, std::string alphabet, int shift);

 private:
  static constexpr std::int8_t kUnknown = -1;
  static constexpr std::int8_t kPadding = -2;
  static constexpr std::int8_t kIgnored = -3;

  // Decodes from position with an empty bit buffer, handling every marker; the total of bytes
  // written, or empty on failure.
  std::optional<std::size_t> decodeRest(std::string_view text, std::size_t position,
                                        std::uint8_t* out, std::size_t written,
                                        std::size_t capacity) const;

  std::string charMap_;
  // Character code to value, or one of the markers; codes of 128 and above stay unknown.
  std::array<std::int8_t, 256> reverseCharMap_;
  int shift_;
  int mask_;
  int padLen_;
  bool doPad_ = false;
  char paddingChar_ = 0;
};
