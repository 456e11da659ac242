/*
 * Checks that a device's reply is signed by the key of a certificate that chains to the bundled
 * authorities, and derives a four-character code from a public key. Verification runs from the
 * nonce through certificate parsing, chain evaluation and the BSSID match to the signature over
 * the device's fields; the first step that fails ends it with false. Missing or unreadable input
 * travels as null or none through the helpers, so each step tests for it. The code calculation
 * stands apart and works on the key bytes only.
 */
#include "SetupLib/Source/PlixSecurityUtils.h"

#include <fstream>
#include <sstream>

#include "SetupLib/Source/SetupBase64.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "platform/core/Assert.h"
#include "platform/core/Bundle.h"
#include "platform/core/ProcessInfo.h"
#include "platform/security/CertificateTrust.h"
#include "toolbox/VXTLogger.h"

namespace {

constexpr std::string_view kBeginCertificate = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kEndCertificate = "-----END CERTIFICATE-----";

// SEQUENCE { OID rsaEncryption, NULL }.
constexpr std::uint8_t kRsaAlgorithmIdentifier[] = {0x30, 0x0D, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86,
                                                    0xF7, 0x0D, 0x01, 0x01, 0x01, 0x05, 0x00};

// None when the resource is missing or can't be opened; readAnchor() passes that on and ends with
// a null certificate.
std::optional<std::string> readAnchorText(const std::string& name) {
  const auto path =
      platform::Bundle(PlixSecurityUtils::anchorDirectory()).pathForResource(name, "crt");
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

PlixSecurityUtils::CertificateRef readAnchor(const std::string& name) {
  return PlixSecurityUtils::createDERCertificateFromPEMString(readAnchorText(name));
}

// Gives one part more than there are blanks. Neighbouring or trailing blanks produce empty parts,
// which matters to the caller that requires exactly two.
std::vector<std::string> splitAtBlanks(const std::string& text) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (auto blank = text.find(' '); blank != std::string::npos; blank = text.find(' ', start)) {
    parts.push_back(text.substr(start, blank - start));
    start = blank + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// Minimal DER length octets.
void appendDerLength(std::vector<std::uint8_t>& out, std::size_t length) {
  if (length < 0x80) {
    out.push_back(static_cast<std::uint8_t>(length));
    return;
  }
  // From 128 up, a first octet holds 0x80 plus the number of length octets, followed by the length
  // with its highest octet first: 300 becomes 82 01 2C.
  std::vector<std::uint8_t> octets;
  for (auto rest = length; rest > 0; rest >>= 8) octets.insert(octets.begin(), rest & 0xFF);
  out.push_back(static_cast<std::uint8_t>(0x80 | octets.size()));
  out.insert(out.end(), octets.begin(), octets.end());
}

// Measures by encoding, so it can't disagree with appendDerLength(): 1 for 127, 3 for 300.
std::size_t derLengthSize(std::size_t length) {
  std::vector<std::uint8_t> octets;
  appendDerLength(octets, length);
  return octets.size();
}

// Reads four bytes, so the offset may be at most 16 in the 20-byte SHA-1 digest.
std::uint32_t bigEndianWord(const PlixSecurityUtils::DeviceDigest& hash, std::size_t offset) {
  return static_cast<std::uint32_t>(hash[offset]) << 24 |
         static_cast<std::uint32_t>(hash[offset + 1]) << 16 |
         static_cast<std::uint32_t>(hash[offset + 2]) << 8 | hash[offset + 3];
}

// 24 letters without I and O.
char codeLetter(std::uint32_t index) {
  // Expects an index from 0 to 23: 0 to 7 give A to H, 8 to 12 give J to N, and 13 to 23 give P to
  // Z.
  if (index < 8) return static_cast<char>('A' + index);
  if (index <= 12) return static_cast<char>('A' + index + 1);
  return static_cast<char>('A' + index + 2);
}

// The low three bits choose a digit from 2 to 9, so 0 and 1 don't occur.
char codeDigit(std::uint8_t bits) {
  return static_cast<char>('2' + (bits & 7));
}

}  // namespace

std::filesystem::path PlixSecurityUtils::anchorDirectory() {
  const auto configured = platform::ProcessInfo::environmentValue(kAnchorDirectoryEnvironmentKey);
  // An empty setting counts as unset and falls back to the bundle's directory.
  if (configured && !configured->empty()) return *configured;
  return platform::Bundle::main().bundlePath() / "certs";
}

bool PlixSecurityUtils::verifyDeviceIntegrity(const SetupPlixDevice& device,
                                              const std::string& expectedNonce) {
  const auto& signedInfo = device.certificate();
  if (!signedInfo || !signedInfo->certificate() || !signedInfo->signedData()) return false;
  // An absent nonce is unequal to any text, so it fails here as well. The match ties the reply to
  // the nonce the caller expects.
  if (expectedNonce.empty() || signedInfo->nonce() != expectedNonce) return false;

  const auto deviceCertificate = createDERCertificateFromPEMString(signedInfo->certificate());
  if (!deviceCertificate) return false;
  std::vector<CertificateRef> intermediates;
  for (const auto& intermediate : device.intermediateCertificates()) {
    auto certificate = createDERCertificateFromPEMString(intermediate.certificate());
    // One intermediate that can't be parsed fails the whole check; it isn't skipped.
    if (!certificate) return false;
    intermediates.push_back(std::move(certificate));
  }
  KeyRef deviceKey;
  if (!validateDeviceCertificate(deviceCertificate, intermediates, &deviceKey)) return false;
  if (!validateDeviceBSSID(device.hotspotBssid(), deviceCertificate)) return false;
  // The key comes from the certificate just validated, not from the device's separate public key
  // field, which is only part of the signed text.
  return verifyDeviceSignature(signedInfo->signedData(), deviceKey, calculateDeviceDigest(device));
}

bool PlixSecurityUtils::validateDeviceCertificate(
    const CertificateRef& deviceCertificate,
    const std::vector<CertificateRef>& intermediateCertificateRefs,
    KeyRef* outCopiedDevicePublicKey) {
  const auto logger = VXTLogger::sharedLogger();
  const CertificateRef firstGeneration = readAnchor("sorvik_gen1_ica");
  const CertificateRef root = readAnchor("plix_root_ca");
  const CertificateRef deviceRoot = readAnchor("sorvik_ca");
  // All three anchors must load, even if the chain at hand would need only one of them.
  if (!deviceCertificate || !firstGeneration || !root || !deviceRoot) {
    logger->logFuncError(__func__,
                         "Failed to verify device certificate chain, missing certificates.");
    return false;
  }
  // Only the bundled authorities anchor the chain; what the device sends is chain material.
  platform::CertificateTrust trust(deviceCertificate, intermediateCertificateRefs);
  trust.setAnchorCertificates({firstGeneration, root, deviceRoot});
  const auto failure = trust.evaluate();
  // Only this code is logged here; any other failure still gives false at the end.
  if (failure && failure->code() == platform::CertificateTrust::kEvaluationFailed) {
    logger->logFuncError(__func__, "Failed to evalute certificate chain, error code: %d",
                         static_cast<int>(failure->code()));
    return false;
  }
  // Set even when another failure remains, so the caller must test the result before using the
  // key.
  if (outCopiedDevicePublicKey) *outCopiedDevicePublicKey = deviceCertificate->publicKey();
  return !failure;
}

bool PlixSecurityUtils::validateDeviceBSSID(const std::optional<std::string>& bssid,
                                            const CertificateRef& certificate) {
  if (!certificate) return false;
  return validatePlixCertificateCommonName(certificate->subjectSummary(), bssid);
}

bool PlixSecurityUtils::validatePlixCertificateCommonName(
    const std::optional<std::string>& subject, const std::optional<std::string>& deviceBSSID) {
  if (!subject || !deviceBSSID) return false;
  std::string bareBSSID;
  // The subject carries the BSSID without colons, so 00:11:22:33:AA:BB is compared as
  // 00112233AABB.
  for (const char c : *deviceBSSID) {
    if (c != ':') bareBSSID.push_back(c);
  }
  // An empty BSSID would match a subject ending in a blank.
  if (bareBSSID.empty()) return false;
  const auto parts = splitAtBlanks(*subject);
  // Needs exactly one blank, with the BSSID after it. The comparison is case-sensitive, so
  // 00112233aabb doesn't match 00112233AABB.
  return parts.size() == 2 && parts[1] == bareBSSID;
}

std::optional<PlixSecurityUtils::DeviceDigest> PlixSecurityUtils::calculateDeviceDigest(
    const SetupPlixDevice& device) {
  const auto& signedInfo = device.certificate();
  // Takes the nonce from the signed block; verifyDeviceIntegrity() has by then matched it to the
  // expected one.
  return calculateDeviceDigestFromName(device.friendlyName(), device.deviceID(),
                                       device.hotspotBssid(), device.publicKey(),
                                       signedInfo ? signedInfo->nonce() : std::nullopt);
}

std::optional<PlixSecurityUtils::DeviceDigest> PlixSecurityUtils::calculateDeviceDigestFromName(
    const std::optional<std::string>& name, const std::optional<std::string>& deviceID,
    const std::optional<std::string>& hotspotBSSID, const std::optional<std::string>& publicKey,
    const std::optional<std::string>& nonce) {
  // A digest needs all five fields. An empty field still counts as present and keeps its comma.
  if (!name || !deviceID || !hotspotBSSID || !publicKey || !nonce) return std::nullopt;
  // The field order, the commas and the BSSID with its colons are part of the signed message;
  // changing any of them makes existing signatures fail.
  const std::string joined =
      *name + "," + *deviceID + "," + *hotspotBSSID + "," + *publicKey + "," + *nonce;
  return platform::Digest::sha1(
      std::span(reinterpret_cast<const std::uint8_t*>(joined.data()), joined.size()));
}

bool PlixSecurityUtils::verifyDeviceSignature(
    const std::optional<std::vector<std::uint8_t>>& signature, const KeyRef& deviceKey,
    const std::optional<DeviceDigest>& deviceDigest) {
  if (!signature || !deviceKey || !deviceDigest) return false;
  // The digest is already hashed and is passed on as it is.
  return deviceKey->verifyPkcs1Sha1Signature(*signature, *deviceDigest);
}

PlixSecurityUtils::CertificateRef PlixSecurityUtils::createDERCertificateFromPEMString(
    const std::optional<std::string>& pem) {
  if (!pem) return nullptr;
  // Text before the first begin marker is ignored, and the end marker is sought only after it.
  // With several certificates in the text, just the first is used.
  const auto begin = pem->find(kBeginCertificate);
  if (begin == std::string::npos) return nullptr;
  const auto bodyStart = begin + kBeginCertificate.size();
  const auto end = pem->find(kEndCertificate, bodyStart);
  if (end == std::string::npos) return nullptr;
  const auto der =
      setup_base64DecodedData(std::string_view(*pem).substr(bodyStart, end - bodyStart));
  // A body that doesn't decode gives null, like a missing marker.
  return der ? platform::Certificate::fromDer(*der) : nullptr;
}

PlixSecurityUtils::KeyRef PlixSecurityUtils::copyPublicKeyFromCertificate(
    const CertificateRef& certificate) {
  return certificate ? certificate->publicKey() : nullptr;
}

// Reads the key without evaluating the chain, which is the work of validateDeviceCertificate().
PlixSecurityUtils::KeyRef PlixSecurityUtils::copyCertificatePublicKeyFromDevice(
    const SetupPlixDevice& device) {
  const auto& signedInfo = device.certificate();
  if (!signedInfo) return nullptr;
  return copyPublicKeyFromCertificate(createDERCertificateFromPEMString(signedInfo->certificate()));
}

// Wraps a bare PKCS#1 key as a SubjectPublicKeyInfo: an outer sequence of the algorithm identifier
// and a bit string holding the key.
std::vector<std::uint8_t> PlixSecurityUtils::generateRSAPublicKey(
    std::span<const std::uint8_t> pkcs1Key) {
  const std::size_t keyLength = pkcs1Key.size();
  // Lengths are worked out from the inside, as each header precedes its content. A 270-byte key
  // gives a bit string of 271 and a content of 15 + 1 + 3 + 271 = 290.
  const std::size_t bitStringLength = keyLength + 1;
  const std::size_t contentLength =
      sizeof kRsaAlgorithmIdentifier + 1 + derLengthSize(bitStringLength) + bitStringLength;
  std::vector<std::uint8_t> out;
  out.reserve(contentLength + 8);
  out.push_back(0x30);
  appendDerLength(out, contentLength);
  out.insert(out.end(), std::begin(kRsaAlgorithmIdentifier), std::end(kRsaAlgorithmIdentifier));
  out.push_back(0x03);
  appendDerLength(out, bitStringLength);
  out.push_back(0x00);  // no unused bits
  out.insert(out.end(), pkcs1Key.begin(), pkcs1Key.end());
  return out;
}

// Folds the key's SHA-1 into letter, digit, letter, digit; no key gives an empty text. If c ^ a is
// 50, then 50 % 24 is 2 and the first letter is C; if h[19] ^ h[7] is 0x0D, its low bits are 5 and
// the digit is 7. The byte offsets and the order decide the code, so a change gives the same key
// another one.
std::string PlixSecurityUtils::calculate4CharacterDeviceHashFromDERPublicKey(
    const std::optional<std::vector<std::uint8_t>>& subjectPublicKeyInfo) {
  if (!subjectPublicKeyInfo) return "";
  const auto h = platform::Digest::sha1(*subjectPublicKeyInfo);
  const std::uint32_t c = bigEndianWord(h, 16);
  const std::uint32_t a = bigEndianWord(h, 0);
  const std::uint32_t b = bigEndianWord(h, 8);
  return {codeLetter((c ^ a) % 24), codeDigit(h[19] ^ h[7]), codeLetter((c ^ b) % 24),
          codeDigit(h[19] ^ h[15])};
}

std::string PlixSecurityUtils::calculate4CharacterDeviceHashFromPublicKey(
    const std::optional<std::vector<std::uint8_t>>& pkcs1Key) {
  // A missing key is a caller's error here, while the DER variant answers it with an empty text.
  PLATFORM_ASSERT(pkcs1Key.has_value(), "Device public key is NULL");
  // Wrapped first, because the hash covers the whole SubjectPublicKeyInfo; hashing the bare key
  // would give a different code.
  return calculate4CharacterDeviceHashFromDERPublicKey(generateRSAPublicKey(*pkcs1Key));
}
