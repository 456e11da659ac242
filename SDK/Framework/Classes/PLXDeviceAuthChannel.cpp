/*
 * Authenticates a device over an established TLS connection. Construction loads two trust anchors;
 * sendChallengeWithPeerSecTrust() then stores the peer's certificates and sends an empty
 * challenge. The reply arrives in didReceiveBinaryMessage(), which lets checkAnswer() parse it,
 * validate the certificate chain against the anchors and verify the signature over the stored peer
 * certificate. The challenge has to come first, because without stored peer certificates an answer
 * is refused. The reason for a refusal goes to the log, while the delegate gets one general error.
 */
#include "SDK/Framework/Classes/PLXDeviceAuthChannel.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "SDK/Framework/Classes/PLXDataAdditions.h"
#include "SDK/Framework/Classes/PLXError.h"
#include "SDK/Framework/Classes/PLXLogger.h"
#include "SDK/Framework/Classes/PLXStringAdditions.h"
#include "device_auth.pb.h"
#include "internal/PLXSupport.h"
#include "platform/core/Assert.h"
#include "platform/core/ProcessInfo.h"
#include "platform/security/CertificateTrust.h"
#include "platform/security/Digest.h"

using plx_support::logLine;

namespace {

// The built-in anchors are the project's test authorities (tests/fixtures/device-chain, made
// by make-device-test-chain.sh); a deployment replaces them through the anchor directory.
constexpr std::string_view kDeviceICAGen1CertBase64 =
    "MIIDbjCCAlagAwIBAgIJALHfsgTLW+fVMA0GCSqGSIb3DQEBCwUAMEAxGDAWBgNVBAoMD0tlc3RyZWxib3ggVGVz"
    "dDEkMCIGA1UEAwwbS2VzdHJlbGJveCBUZXN0IEZhbWlseSBSb290MCAXDTI2MTIxMjE5MTczOVoYDzIxMjYxMTE4"
    "MTkxNzM5WjBGMRgwFgYDVQQKDA9LZXN0cmVsYm94IFRlc3QxKjAoBgNVBAMMIUtlc3RyZWxib3ggVGVzdCBHZW4x"
    "IEludGVybWVkaWF0ZTCCASIwDQYJKoZIhvcNAQEBBQADggEPADCCAQoCggEBAMIDV5JLqyOMjOEEXsgcYUZXkmBq"
    "o8Ythjw/BPDTgMtGjF5Q8YYYVPF68z4yxMD6M3L3BwaZYzZTguBso8RJ81G9W6YB02VI2wWzKxirVHEYuXn0yq7j"
    "/aKtX47letwr4wdcpUpYwP36GZ3okKmnVlo2ubQgUiTu2s6NoJ1MOuQjNY11seDAd/DFDDQ1aDIuycHPf9mHexbQ"
    "sTO5Fd9vjTJAzCW/An9MpAemc8SjDdgUqorTaHGHxae+SiX0m8o6oRzo/jKHbSmPZFjsjulHo14nSCWaJXZ6sZHo"
    "ar+2c+pivSM1pzVEtvFVtYpO5KcIjGN/pl/8QBUPf1BqZzYjU1sCAwEAAaNjMGEwDwYDVR0TAQH/BAUwAwEB/zAO"
    "BgNVHQ8BAf8EBAMCAQYwHQYDVR0OBBYEFHTCDErN5tOJBZcWQ/59QAXvqcEAMB8GA1UdIwQYMBaAFJSSRxyiUHIW"
    "QcCm2ZVfox4bC9AgMA0GCSqGSIb3DQEBCwUAA4IBAQAq8qJtQMfmmxoWTxYbdVGoFspQoKOIQ2mar0YifeLqPxXd"
    "tgA9i8uQ4o1YzAW5j3RNb803mcTLMA8mKiEbT4pPv4J7ZKEBIdceQ62Hqmb879sB7Di3CZ21EP1ItsDGxuqDwv/u"
    "IieQumN30J4lQK61BfOGfwMUxynmproLsy5DZKSTf3OaH5uCYsUuxJwogc2n06GM42yhNFV4HHfZb5sPVl7MgR2F"
    "PbavIi+FBMUi0o6UrdlMG/xncsYEZ7dgtAeTfxypNsiXCREG0MbX03x2WPzu51wENurv8hdD2wZlDrHw1LE/NRIq"
    "xbcLZdsXebwO1XhCxs6UjIyBl604U3ne";
constexpr std::string_view kPlixRootCACertBase64 =
    "MIIDczCCAlugAwIBAgIUC7rYdBl5GnLm9sXPhkky+dIIQzowDQYJKoZIhvcNAQELBQAwQDEYMBYGA1UECgwPS2Vz"
    "dHJlbGJveCBUZXN0MSQwIgYDVQQDDBtLZXN0cmVsYm94IFRlc3QgRmFtaWx5IFJvb3QwIBcNMjYxMjEyMTkxNzM5"
    "WhgPMjEyNjExMTgxOTE3MzlaMEAxGDAWBgNVBAoMD0tlc3RyZWxib3ggVGVzdDEkMCIGA1UEAwwbS2VzdHJlbGJv"
    "eCBUZXN0IEZhbWlseSBSb290MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAr7+XT2hMRFSqK+TvUSjL"
    "Gp+n3p2nD0YB6B25ipKqfYCegeiZYVRR5YstO+dX9HhrVCl6NCHuT++S46iqcvw4FtDxwO0B/NOKQmxFeQD8YZzK"
    "GGYowEdS/fXlQa+Ec4GW+d5q2Kh6KEgGGYLpZ8imPJPs274uQzW1bJGfRCYuD1h8no/ToBc5YPJxY5AHboCShb9H"
    "Up5lNJz1od3CKXO+4B0T4FhN3bDhRAo4cwkU7p8DtTwlyEfEoskfcddeTYJFgCCEBFqyrp7CLx9G9tOiGwdpPFL+"
    "/kEmh0FrpmjQSP2e+M81iEPJBVkJ7pfhA7ZE4+o3XQ/sVSAwxR6H19igVQIDAQABo2MwYTAdBgNVHQ4EFgQUlJJH"
    "HKJQchZBwKbZlV+jHhsL0CAwHwYDVR0jBBgwFoAUlJJHHKJQchZBwKbZlV+jHhsL0CAwDwYDVR0TAQH/BAUwAwEB"
    "/zAOBgNVHQ8BAf8EBAMCAQYwDQYJKoZIhvcNAQELBQADggEBAHUgPQDHi79hJCsmE+CK/u2t9w0JqR8Kx9ftyUgA"
    "LJVKD1DBKhotF/1jGhH8ighZJhknA3shrMkffQqnw26WbYVNEN+4vjh43f97cbq4Bly0nD0qWlY9zSRO8v+5r1SR"
    "PKsF51JAl3gM8iGBHukZYOAhVnC48DUmEVFDvePDz+B+d13F4q3iMLJYR2gH1DxNOvfxswV5Sa2rlsg9D+Q+/SJd"
    "2ASgYq3AqWSZxXIAVtd4u9AF+tdtJOoY7j8oN6YZ9gddGFoPrri3wVZ/RLVKlZdsDi1jspB3eUWtmJGWf2XDUQ+Q"
    "ID8g+tXUsrJ1ruFioUIv0s03NK0hWVzOGFfev1g=";

constexpr std::string_view kBeginCertificate = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kEndCertificate = "-----END CERTIFICATE-----";

// A view without a copy: the string must outlive the span. Callers pass strings held by a local or
// by the parsed message for as long as the span is used.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A PEM certificate's DER, or the file's bytes as they are; none when it cannot be read.
std::optional<std::vector<std::uint8_t>> readAnchorFile(const std::string& directory,
                                                        const std::string& name) {
  std::ifstream in(directory + "/" + name + ".crt", std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Only the first certificate of a PEM file is used. If a marker is missing, or the end comes
  // before the beginning, the whole file is taken as DER.
  const auto begin = text.find(kBeginCertificate);
  const auto end = text.find(kEndCertificate);
  if (begin == std::string::npos || end == std::string::npos || end < begin)
    return std::vector<std::uint8_t>(text.begin(), text.end());
  // The begin marker is 27 characters long, so with the markers at 0 and 1200 the body is the 1173
  // characters from 27 on. The line breaks of the PEM text are still in it when it goes to the
  // decoder.
  const auto body = begin + kBeginCertificate.size();
  return plx_base64DecodedData(std::string_view(text).substr(body, end - body));
}

// An empty variable counts as unset. Once a directory is given, a missing file yields none instead
// of falling back to the built-in anchor, so the two sources are not mixed.
std::optional<std::vector<std::uint8_t>> anchorData(std::string_view builtInBase64,
                                                    const std::string& name) {
  const auto directory =
      platform::ProcessInfo::environmentValue(PLXDeviceAuthChannel::kAnchorDirectoryEnvironmentKey);
  if (directory && !directory->empty()) return readAnchorFile(*directory, name);
  return plx_base64DecodedData(builtInBase64);
}

// Each step is asserted before its result is dereferenced or stored, so the array holds two usable
// certificates. Their order, first-generation authority and then root, is what anchorCertArray()
// promises. The environment is read again for each channel constructed.
PLXDeviceAuthChannel::Certificates loadAnchors() {
  const auto gen1Data = anchorData(kDeviceICAGen1CertBase64, "sorvik_gen1_ica");
  PLATFORM_ASSERT(gen1Data.has_value(), "deviceICAGen1CertData should not be nil");
  auto gen1 = platform::Certificate::fromDer(*gen1Data);
  PLATFORM_ASSERT(gen1 != nullptr, "deviceICAGen1Cert should not be NULL");
  const auto rootData = anchorData(kPlixRootCACertBase64, "plix_root_ca");
  PLATFORM_ASSERT(rootData.has_value(), "plixRootCACertData should not be nil");
  auto root = platform::Certificate::fromDer(*rootData);
  PLATFORM_ASSERT(root != nullptr, "rootCACert should not be NULL");
  return {std::move(gen1), std::move(root)};
}

}  // namespace

PLXDeviceAuthChannel::PLXDeviceAuthChannel()
    : PLXPlixChannel(kNamespace), anchorCertArray_(loadAnchors()) {}

void PLXDeviceAuthChannel::sendChallengeWithPeerSecTrust(PeerTrust peerTrust) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Stored before sending, since the answer is checked against these certificates. A new challenge
  // replaces those of the previous one.
  peerTrust_ = std::move(peerTrust);
  plxpb::PLXPBDeviceAuthMessage message;
  // Touching the field creates the empty submessage and marks it as present; without this call the
  // message would not say that it is a challenge.
  message.mutable_challenge();
  const auto bytes = message.SerializeAsString();
  sendBinaryMessage(bytesOf(bytes), kReceiverDestinationID);
}

// Every refusal in checkAnswer() takes the same failure path, and success is reported only after
// all its checks have passed. The delegate is held weakly, so the verdict is dropped if it is
// gone.
void PLXDeviceAuthChannel::didReceiveBinaryMessage(std::span<const std::uint8_t> message) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (!checkAnswer(message)) {
    notifyAuthenticationFailure();
    return;
  }
  logLine(__PRETTY_FUNCTION__, "Device authentication succeeded");
  if (const auto delegate = delegate_.lock()) delegate->deviceAuthChannelDidAuthenticate(*this);
}

// Checks run from cheap to costly and stop at the first failure, each logging its own reason.
// Nothing in the channel changes, so a later answer is judged against the same stored peer
// certificates.
bool PLXDeviceAuthChannel::checkAnswer(std::span<const std::uint8_t> message) const {
  plxpb::PLXPBDeviceAuthMessage answer;
  if (!answer.ParseFromArray(message.data(), static_cast<int>(message.size()))) {
    logLine(__PRETTY_FUNCTION__, "Invalid message data: %@", plx_base64EncodedString(message));
    return false;
  }
  if (answer.has_error()) {
    logLine(__PRETTY_FUNCTION__, "Device auth receiver error message Error=%@",
            answer.error().ShortDebugString());
    return false;
  }
  // A challenge is what this side sends, so a message carrying one cannot be an answer.
  if (answer.has_challenge()) {
    logLine(__PRETTY_FUNCTION__, "Device auth received invalid message");
    return false;
  }
  // This refers into the parsed answer and is valid only while that lives. If the message holds no
  // response, protobuf returns a default one with empty fields, so the certificate step below gets
  // no bytes.
  const auto& response = answer.response();
  const auto deviceCertificate =
      platform::Certificate::fromDer(bytesOf(response.clientauthcertificate()));
  if (!deviceCertificate) {
    logLine(__PRETTY_FUNCTION__,
            "Unable to create the client auth certificate from the response data");
    return false;
  }
  // A single unreadable certificate rejects the whole answer. An empty list is allowed here, and
  // the chain evaluation then has only the device certificate and the anchors to work with.
  Certificates intermediates;
  for (const auto& der : response.intermediatecertificatearray()) {
    auto certificate = platform::Certificate::fromDer(bytesOf(der));
    if (!certificate) {
      logLine(__PRETTY_FUNCTION__, "Invalid ICA certs in the authentication response.");
      return false;
    }
    intermediates.push_back(std::move(certificate));
  }
  // The first peer certificate is dereferenced for the digest below, so it has to exist. This also
  // refuses an answer that arrives before any challenge stored its certificates.
  if (peerTrust_.empty() || !peerTrust_.front()) {
    logLine(__PRETTY_FUNCTION__, "No certificates in the TLS peer trust object.");
    return false;
  }
  // The certificates sent by the device serve only to build the chain; trust comes from the
  // anchors set next. Adding a received certificate to the anchors would let the device vouch for
  // itself.
  platform::CertificateTrust trust(deviceCertificate, std::move(intermediates));
  trust.setAnchorCertificates(anchorCertArray_);
  if (const auto error = trust.evaluate()) {
    // This number is only for the log: -1 for a failed evaluation and 0 for other errors. Both
    // cases refuse the device.
    const long status = error->code() == platform::CertificateTrust::kEvaluationFailed ? -1 : 0;
    logLine(__PRETTY_FUNCTION__,
            "Device cert is not trusted result = %d, trustValidationResult = %d", status,
            error->code());
    return false;
  }
  // The key is taken from the certificate only after its chain has been accepted, so the signature
  // below is checked with a key that an anchor vouches for.
  const auto deviceKey = deviceCertificate->publicKey();
  if (!deviceKey) {
    logLine(__PRETTY_FUNCTION__,
            "Unable to retrieve the public key from the Receiver Device Certificate.");
    return false;
  }
  // The signature binds the device's identity to the certificate of this very TLS session.
  const auto digest = platform::Digest::sha1(peerTrust_.front()->derData());
  // A valid chain shows only that the certificate is genuine. The signature shows that the device
  // has the matching private key and ties it to this connection.
  if (!verifyDeviceSignature(bytesOf(response.signature()), deviceKey, digest)) {
    logLine(__PRETTY_FUNCTION__, "Response signature check failed");
    return false;
  }
  return true;
}

bool PLXDeviceAuthChannel::verifyDeviceSignature(
    std::span<const std::uint8_t> signature,
    const std::shared_ptr<const platform::PublicKey>& deviceKey,
    std::span<const std::uint8_t> deviceDigest) {
  // Rejects missing input before the key is dereferenced, so a null key gives false instead of a
  // crash.
  if (signature.empty() || !deviceKey || deviceDigest.empty()) return false;
  return deviceKey->verifyPkcs1Sha1Signature(signature, deviceDigest);
}

// The error passed on is a temporary that lives until the delegate returns; a delegate that needs
// it longer has to copy it.
void PLXDeviceAuthChannel::notifyAuthenticationFailure() {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (const auto delegate = delegate_.lock())
    delegate->deviceAuthChannelDidFailToAuthenticateWithError(
        *this, PLXError(PLXError::kDeviceAuthentication));
}
