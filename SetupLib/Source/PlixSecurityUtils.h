#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/security/Certificate.h"
#include "platform/security/Digest.h"
#include "platform/security/PublicKey.h"

class SetupPlixDevice;

// Proof that a device on a set-up hotspot is genuine and is the one whose hotspot the phone
// joined: its certificate chains to the device family's authorities shipped with the app, the
// certificate's subject names the hotspot BSSID, and the certificate's key signed a digest of
// the device's name, id, BSSID, public key and nonce. Also the 4-character code of a device's
// public key. Stateless; safe on any thread.
class PlixSecurityUtils {
 public:
  PlixSecurityUtils() = delete;

  using CertificateRef = std::shared_ptr<const platform::Certificate>;
  using KeyRef = std::shared_ptr<const platform::PublicKey>;
  using DeviceDigest = platform::Digest::Sha1;

  // Anchors are read from this directory when it is set (a deployment installs the maker's
  // certificates there), else from the "certs" directory of the main bundle.
  static constexpr const char* kAnchorDirectoryEnvironmentKey = "KB_SETUP_ANCHOR_DIR";
  static std::filesystem::path anchorDirectory();

  // Chain, BSSID and signature checks over the device's last signed info. The signed nonce
  // must equal expectedNonce, the one the caller sent: an old signed reply proves nothing.
  static bool verifyDeviceIntegrity(const SetupPlixDevice& device,
                                    const std::string& expectedNonce);

  // The device certificate must chain to the bundled anchors; the intermediates only help to
  // build the chain. The leaf's key goes to outCopiedDevicePublicKey whatever the verdict.
  static bool validateDeviceCertificate(
      const CertificateRef& deviceCertificate,
      const std::vector<CertificateRef>& intermediateCertificateRefs,
      KeyRef* outCopiedDevicePublicKey);
  static bool validateDeviceBSSID(const std::optional<std::string>& bssid,
                                  const CertificateRef& certificate);
  // The subject is "<anything> <BSSID without colons>", case-sensitive.
  static bool validatePlixCertificateCommonName(const std::optional<std::string>& subject,
                                                const std::optional<std::string>& deviceBSSID);

  static std::optional<DeviceDigest> calculateDeviceDigest(const SetupPlixDevice& device);
  // SHA-1 of "name,deviceID,hotspotBSSID,publicKey,nonce" in UTF-8; none when any is missing.
  static std::optional<DeviceDigest> calculateDeviceDigestFromName(
      const std::optional<std::string>& name, const std::optional<std::string>& deviceID,
      const std::optional<std::string>& hotspotBSSID, const std::optional<std::string>& publicKey,
      const std::optional<std::string>& nonce);
  static bool verifyDeviceSignature(const std::optional<std::vector<std::uint8_t>>& signature,
                                    const KeyRef& deviceKey,
                                    const std::optional<DeviceDigest>& deviceDigest);

  // The first "-----BEGIN CERTIFICATE-----" block of the text; none when there is none or it
  // doesn't decode.
  static CertificateRef createDERCertificateFromPEMString(const std::optional<std::string>& pem);
  static KeyRef copyPublicKeyFromCertificate(const CertificateRef& certificate);
  static KeyRef copyCertificatePublicKeyFromDevice(const SetupPlixDevice& device);

  // Wraps an RSA public key in PKCS #1 form into a DER SubjectPublicKeyInfo.
  static std::vector<std::uint8_t> generateRSAPublicKey(std::span<const std::uint8_t> pkcs1Key);
  // Letter, digit, letter, digit (no I, O, 0 or 1); "" without a key.
  static std::string calculate4CharacterDeviceHashFromDERPublicKey(
      const std::optional<std::vector<std::uint8_t>>& subjectPublicKeyInfo);
  // The code of the key's SubjectPublicKeyInfo form; the key is required.
  static std::string calculate4CharacterDeviceHashFromPublicKey(
      const std::optional<std::vector<std::uint8_t>>& pkcs1Key);
};
