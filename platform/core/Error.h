#pragma once

#include <any>
#include <map>
#include <optional>
#include <string>

namespace platform {

// An error value: a domain, a code and a dictionary of user info. Copyable; two errors are
// equal when their domains and codes are.
class Error {
 public:
  using UserInfo = std::map<std::string, std::any>;

  static constexpr const char* kLocalizedDescriptionKey = "LocalizedDescription";
  static constexpr const char* kLocalizedFailureReasonKey = "LocalizedFailureReason";
  static constexpr const char* kUnderlyingErrorKey = "UnderlyingError";

  Error(std::string domain, long code, UserInfo userInfo = {});
  // An error with a localized description (and, when given, an underlying error).
  static Error make(std::string domain, long code, std::string description,
                    std::optional<Error> underlying = std::nullopt);

  const std::string& domain() const { return domain_; }
  long code() const { return code_; }
  const UserInfo& userInfo() const { return userInfo_; }

  // The user-info value under key when it holds a T, else null.
  template <class T>
  const T* userInfoValue(const std::string& key) const {
    const auto it = userInfo_.find(key);
    return it == userInfo_.end() ? nullptr : std::any_cast<T>(&it->second);
  }
  // A text value under key (std::string or const char*).
  std::optional<std::string> userInfoString(const std::string& key) const;

  // The description from user info, else "The operation couldn’t be completed. (<domain>
  // error <code>.)".
  std::string localizedDescription() const;
  std::optional<std::string> localizedFailureReason() const;
  std::optional<Error> underlyingError() const;

  // "Error Domain=<domain> Code=<code> \"<description>\"".
  std::string description() const;

  Error withUserInfoValue(const std::string& key, std::any value) const;

  bool operator==(const Error& other) const {
    return code_ == other.code_ && domain_ == other.domain_;
  }

 private:
  std::string domain_;
  long code_;
  UserInfo userInfo_;
};

}  // namespace platform
