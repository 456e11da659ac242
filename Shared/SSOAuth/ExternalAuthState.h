#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Shared/SSOAuth/SSOIdentity.h"
#include "platform/core/Error.h"

// A sign-in that left the app for the browser, kept until the callback URL comes back. Its
// persisted form (which holds the code verifier) lives in the app's own keychain group, never in
// the user defaults, and is deleted once used.
class ExternalAuthState {
  struct PassKey {
    explicit PassKey() = default;
  };

 public:
  using SignInCallback = std::function<void(const std::shared_ptr<SSOIdentity>& identity,
                                            const std::optional<platform::Error>& error)>;

  static constexpr const char* kStateService = "SSOCurrentExternalAuthState";

  // A new-account or re-authentication road: the code will be exchanged with the verifier.
  static std::shared_ptr<ExternalAuthState> withVerifier(std::string verifier,
                                                         std::optional<std::string> expectedEmail,
                                                         SignInCallback callback);
  // A known identity's road: it comes back as already in the keychain.
  static std::shared_ptr<ExternalAuthState> withUserID(std::string userID, SignInCallback callback);
  // The persisted state (fields that were not stored stay empty) with the given callback.
  static std::shared_ptr<ExternalAuthState> fromPreferences(SignInCallback callback);

  ExternalAuthState(PassKey, std::optional<std::string> verifier,
                    std::optional<std::string> expectedEmail, std::optional<std::string> userID,
                    SignInCallback callback);

  const std::optional<std::string>& verifier() const { return verifier_; }
  const std::optional<std::string>& expectedEmail() const { return expectedEmail_; }
  const std::optional<std::string>& userID() const { return userID_; }
  const SignInCallback& signInCallback() const { return signInCallback_; }

  // Persists the three fields; false when the keychain refused them.
  bool saveState() const;
  static bool isInProgress();
  static void clearState();

 private:
  const std::optional<std::string> verifier_;
  const std::optional<std::string> expectedEmail_;
  const std::optional<std::string> userID_;
  const SignInCallback signInCallback_;
};
