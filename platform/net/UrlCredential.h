#pragma once

#include <string>

namespace platform {

// An answer to an authentication challenge: a user and password for HTTP authentication, or
// the decision to trust a server whose certificate chain was presented.
class UrlCredential {
 public:
  UrlCredential(std::string user, std::string password)
      : user_(std::move(user)), password_(std::move(password)) {}
  static UrlCredential forServerTrust() { return UrlCredential(); }

  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }
  bool trustsServer() const { return trustsServer_; }

  // Never shows the password.
  std::string description() const {
    return trustsServer_ ? "<UrlCredential: server trust>" : "<UrlCredential: " + user_ + ">";
  }
  bool operator==(const UrlCredential& other) const = default;

 private:
  UrlCredential() : trustsServer_(true) {}

  std::string user_;
  std::string password_;
  bool trustsServer_ = false;
};

}  // namespace platform
