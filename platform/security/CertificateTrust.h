#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Error.h"
#include "platform/security/Certificate.h"

namespace platform {

// Verifies a certificate chain against the caller's anchors only: the system's own trust
// store plays no part. Intermediates offered with the leaf are chain material, never trusted
// for themselves. An anchor may be an intermediate authority: a chain that reaches any anchor
// is complete. The date of the check is the shared clock's now.
class CertificateTrust {
 public:
  static constexpr const char* kErrorDomain = "platform.security.trust";
  // The evaluation itself could not run; other codes are the verifier's own result codes.
  static constexpr long kEvaluationFailed = -1;

  using Certificates = std::vector<std::shared_ptr<const Certificate>>;

  CertificateTrust(std::shared_ptr<const Certificate> leaf, Certificates intermediates = {});

  void setAnchorCertificates(Certificates anchors) { anchors_ = std::move(anchors); }
  const Certificates& anchorCertificates() const { return anchors_; }

  // None when the leaf chains to an anchor; else why not.
  std::optional<Error> evaluate() const;

 private:
  std::shared_ptr<const Certificate> leaf_;
  Certificates intermediates_;
  Certificates anchors_;
};

}  // namespace platform
