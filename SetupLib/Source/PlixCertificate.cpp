/*
 * Moves the three optional parts of a certificate block into place and describes the block by its
 * certificate alone, leaving out the nonce and signed data.
 */
#include "SetupLib/Source/PlixCertificate.h"

#include "platform/core/Format.h"

PlixCertificate::PlixCertificate(std::optional<std::string> certificate,
                                 std::optional<std::string> nonce,
                                 std::optional<std::vector<std::uint8_t>> signedData)
    : certificate_(std::move(certificate)),
      nonce_(std::move(nonce)),
      signedData_(std::move(signedData)) {}

std::string PlixCertificate::description() const {
  return platform::format("%@", certificate_);
}
