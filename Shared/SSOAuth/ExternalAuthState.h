#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Shared/SSOAuth/SSOIdentity.h"
#include "platform/core/Error.h"
#include "platform/core/Url.h"

// A sign-in that left the app for the browser, kept until the callback URL comes back. Its
// persisted form (which holds the code verifier) lives in the app's own keychain group, never in
// the user defaults, and is deleted once used. Each state has a random nonce that goes out with
// the browser request and must come back in the callback, and it is good for a few minutes
// only, so a callback URL made up later, or long after an abandoned sign-in, is refused.
class ExternalAuthState {
  struct PassKey {
    explicit PassKey() = default;
  };

 public:
  using SignInCallback = std::function<void(const std::shared_ptr<SSOIdentity>& identity,
                                            const std::optional<platform::Error>& error)>;

  static constexpr const char* kStateService = "SSOCurrentExternalAuthState";
  // The query field of the browser request and of the callback URL that carries the nonce.
  static constexpr const char* kNonceField = "state";
  // How long a browser sign-in may take, in seconds.
  static constexpr double kLifetime = 10 * 60;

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
                    std::string nonce, double creationDate, SignInCallback callback);

  const std::optional<std::string>& verifier() const { return verifier_; }
  const std::optional<std::string>& expectedEmail() const { return expectedEmail_; }
  const std::optional<std::string>& userID() const { return userID_; }
  const SignInCallback& signInCallback() const { return signInCallback_; }
  const std::string& nonce() const { return nonce_; }
  // Seconds since 1970, on the shared clock.
  double creationDate() const { return creationDate_; }

  // The browser request with the nonce added to its query.
  platform::Url urlCarryingNonce(const platform::Url& url) const;
  // Whether the state can no longer be completed: older than its lifetime, or kept without a
  // nonce or date.
  bool hasExpired() const;
  // Whether a callback with that nonce belongs to this state.
  bool matchesCallbackNonce(const std::optional<std::string>& nonce) const;

  // Persists the state; the keychain's error when it refused it.
  std::optional<platform::Error> saveState() const;
  static bool isInProgress();
  static void clearState();

 private:
  const std::optional<std::string> verifier_;
  const std::optional<std::string> expectedEmail_;
  const std::optional<std::string> userID_;
  const std::string nonce_;
  const double creationDate_;
  const SignInCallback signInCallback_;
};
