#pragma once

#include <optional>
#include <string>

#include "platform/core/Json.h"
#include "platform/core/Url.h"

// The advice server's answer on which sign-in road to take.
class SSOAuthAdvice {
 public:
  enum AdviceCode : int { kNone = 0, kKeychain = 1, kEmbedded = 2, kExternal = 3 };

  // From the reply's JSON object; keys whose values are not texts are ignored.
  explicit SSOAuthAdvice(platform::Json json);

  const platform::Json& json() const { return json_; }
  AdviceCode adviceCode() const { return adviceCode_; }
  const std::optional<platform::Url>& URI() const { return uri_; }
  const std::optional<std::string>& verifier() const { return verifier_; }
  const std::optional<std::string>& clientState() const { return clientState_; }
  const std::optional<std::string>& error() const { return error_; }
  const std::optional<std::string>& errorDescription() const { return errorDescription_; }
  const std::optional<platform::Url>& errorURI() const { return errorURI_; }

  // Multi-line; the verifier, the client state and any token or code are redacted.
  std::string description() const;

 private:
  platform::Json json_;
  AdviceCode adviceCode_ = kNone;
  std::optional<platform::Url> uri_;
  std::optional<std::string> verifier_;
  std::optional<std::string> clientState_;
  std::optional<std::string> error_;
  std::optional<std::string> errorDescription_;
  std::optional<platform::Url> errorURI_;
};
