#pragma once

#include <optional>
#include <string>

// One account of the maker's account system as the sign-in service sees it.
class SSOIdentity {
 public:
  virtual ~SSOIdentity() = default;

  virtual std::optional<std::string> userEmail() const = 0;
  virtual std::optional<std::string> userID() const = 0;
  virtual bool isSignedIn() const = 0;
  virtual bool hasValidAuth() const = 0;
  virtual std::optional<std::string> userFullName() const = 0;
  virtual bool canSelect() const = 0;
  virtual std::string description() const = 0;
};
