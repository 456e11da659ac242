#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/security/PublicKey.h"

namespace platform {

// An X.509 certificate. Immutable; share it freely across threads.
class Certificate {
 public:
  // From the DER encoding of exactly one certificate; empty otherwise.
  static std::shared_ptr<const Certificate> fromDer(std::span<const std::uint8_t> der);

  ~Certificate();
  Certificate(const Certificate&) = delete;
  Certificate& operator=(const Certificate&) = delete;

  std::vector<std::uint8_t> derData() const;
  // The human-readable name of the subject: its (last) common name; none without one.
  std::optional<std::string> subjectSummary() const;
  // The subject's key; empty when the library cannot read it.
  std::shared_ptr<const PublicKey> publicKey() const;

  // The library object behind the certificate, for platform/security only.
  struct Native;
  const Native& native() const { return *native_; }
  explicit Certificate(std::unique_ptr<Native> native);

 private:
  std::unique_ptr<Native> native_;
};

}  // namespace platform
