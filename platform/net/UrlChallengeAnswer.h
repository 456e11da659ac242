/*
 * Builds the answer a delegate gives to an authentication challenge: named factory functions pair
 * a disposition with an optional credential, and because the constructor is private, new answers
 * come through them.
 */
#pragma once

#include <optional>

#include "platform/net/UrlCredential.h"

namespace platform {

// A delegate's answer to an authentication challenge.
class UrlChallengeAnswer {
 public:
  enum class Disposition {
    kUseCredential,
    // HTTP authentication: go on without credentials; server trust: follow the system's verdict.
    kPerformDefaultHandling,
    kContinueWithoutCredential,
    kCancel,
  };

  static UrlChallengeAnswer useCredential(UrlCredential credential) {
    return UrlChallengeAnswer(Disposition::kUseCredential, std::move(credential));
  }
  static UrlChallengeAnswer performDefaultHandling() {
    return UrlChallengeAnswer(Disposition::kPerformDefaultHandling);
  }
  static UrlChallengeAnswer continueWithoutCredential() {
    return UrlChallengeAnswer(Disposition::kContinueWithoutCredential);
  }
  static UrlChallengeAnswer cancel() { return UrlChallengeAnswer(Disposition::kCancel); }

  Disposition disposition() const { return disposition_; }
  const std::optional<UrlCredential>& credential() const { return credential_; }

 private:
  explicit UrlChallengeAnswer(Disposition disposition, std::optional<UrlCredential> credential = {})
      : disposition_(disposition), credential_(std::move(credential)) {}

  Disposition disposition_;
  // Filled by useCredential() alone; the other factories leave it empty, so check the disposition
  // or the optional itself before reading the credential.
  std::optional<UrlCredential> credential_;
};

}  // namespace platform
