#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/security/Keychain.h"

inline constexpr const char* kVXTOAuth2KeychainErrorDomain = "com.veltra.VXTOAuthKeychain";

// The keychain store of the OAuth 2 web screen: one generic password per service and account,
// with the generic attribute "OAuth". Any thread.
class VXTOAuth2Keychain {
 public:
  // Given when the service or the account is empty, or a written password is empty.
  static constexpr platform::KeychainStatus kMissingArgument = -1301;

  static std::shared_ptr<VXTOAuth2Keychain> defaultKeychain();
  static void setDefaultKeychain(std::shared_ptr<VXTOAuth2Keychain> keychain);

  virtual ~VXTOAuth2Keychain() = default;

  virtual std::optional<std::string> passwordForService(const std::string& service,
                                                        const std::string& account,
                                                        platform::Error* error);
  virtual bool removePasswordForService(const std::string& service, const std::string& account,
                                        platform::Error* error);
  // Replaces the item; none as accessibility stores "after first unlock, this device only".
  virtual bool setPassword(const std::string& password, const std::string& service,
                           std::optional<platform::KeychainAccessibility> accessibility,
                           const std::string& account, platform::Error* error);

  static platform::KeychainQuery keychainQueryForService(const std::string& service,
                                                         const std::string& account);
  static std::string keyForService(const std::string& service, const std::string& account);

 private:
  static bool reported(platform::KeychainStatus status, platform::Error* error);
};
