/*
 * Carries a device's certificate, nonce and signature together, each of which may be absent.
 * PlixSecurityUtils reads them when it verifies a device.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The signed certificate block of a device-info reply.
class PlixCertificate {
 public:
  PlixCertificate(std::optional<std::string> certificate, std::optional<std::string> nonce,
                  std::optional<std::vector<std::uint8_t>> signedData);

  // PEM text.
  const std::optional<std::string>& certificate() const { return certificate_; }
  void setCertificate(std::optional<std::string> certificate) {
    certificate_ = std::move(certificate);
  }
  // Must equal the nonce the verifier expects, and is also the last field of the device digest.
  const std::optional<std::string>& nonce() const { return nonce_; }
  void setNonce(std::optional<std::string> nonce) { nonce_ = std::move(nonce); }
  // The signature bytes checked against the device digest, not the text that was signed.
  const std::optional<std::vector<std::uint8_t>>& signedData() const { return signedData_; }
  void setSignedData(std::optional<std::vector<std::uint8_t>> signedData) {
    signedData_ = std::move(signedData);
  }

  // The certificate text.
  std::string description() const;

  // Compares all three parts; two absent values count as equal.
  bool operator==(const PlixCertificate&) const = default;

 private:
  std::optional<std::string> certificate_;
  std::optional<std::string> nonce_;
  std::optional<std::vector<std::uint8_t>> signedData_;
};
