/*
 * Turns a Base64 key and a text into one Base64 RSA block, checking padding, key and length in
 * that order before encrypting. Each failed step logs one line and returns none, so callers can't
 * tell the reasons apart from the result.
 */
#include "App/Classes/App/EncryptionUtils.h"

#include "SetupLib/Source/SetupBase64.h"
#include "toolbox/VXTLogger.h"

namespace {

constexpr const char* kEncryptFunction = "+[EncryptionUtils encryptText:withKey:padding:]";
constexpr const char* kKeyBitsFunction = "+[EncryptionUtils publicKeyBitsFromPublicKey:]";
// PKCS #1 v1.5 padding takes at least this many bytes of each block.
constexpr std::size_t kPkcs1Overhead = 11;

}  // namespace

std::optional<std::string> EncryptionUtils::encryptText(const std::string& text,
                                                        const std::string& base64Key) {
  return encryptText(text, base64Key, kPaddingPKCS1);
}

std::optional<std::string> EncryptionUtils::encryptText(const std::string& text,
                                                        const std::string& base64Key,
                                                        std::uint32_t padding) {
  const auto logger = VXTLogger::sharedLogger();
  if (padding != kPaddingPKCS1) {
    logger->logFuncError(kEncryptFunction, "Unsupported padding %lu", padding);
    return std::nullopt;
  }
  // Bad Base64 and bytes that are no RSA key both end as a null key and share one message.
  const auto der = setup_base64DecodedData(base64Key);
  const auto key = der ? platform::PublicKey::fromRsaPublicKey(*der) : nullptr;
  if (!key || key->rsaBlockSize() == 0) {
    logger->logFuncError(kEncryptFunction, "Could not read key");
    return std::nullopt;
  }
  // Too long for one block: the device could not take it, so the caller shows its alert.
  if (text.size() + kPkcs1Overhead > key->rsaBlockSize()) {
    // A 256-byte block takes 245 bytes (245 + 11 = 256) and refuses 246. The size counts UTF-8
    // bytes, so accented letters use up more than one. Adding the overhead to the text size,
    // rather than subtracting it from the block size, avoids unsigned wrap-around for tiny blocks.
    // The log gets the sizes, not the text.
    logger->logFuncError(kEncryptFunction, "Text size %lu for block size %lu", text.size(),
                         key->rsaBlockSize());
    return std::nullopt;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // This padding contains random bytes, so the same text gives a different result each time; don't
  // compare or cache results.
  const auto ciphertext = key->encryptPkcs1(std::span(bytes, text.size()));
  if (!ciphertext) {
    logger->logFuncError(kEncryptFunction, "Failed to encrypt password");
    return std::nullopt;
  }
  return setup_base64EncodedString(*ciphertext);
}

std::optional<std::vector<std::uint8_t>> EncryptionUtils::publicKeyBitsFromPublicKey(
    const platform::PublicKey& key) {
  auto bits = key.rsaPublicKey();
  // Empty bits mean the key has no RSA form to export; callers get none instead of an empty
  // vector.
  if (bits.empty()) {
    VXTLogger::sharedLogger()->logFuncError(kKeyBitsFunction, "Could not read key bits");
    return std::nullopt;
  }
  return bits;
}
