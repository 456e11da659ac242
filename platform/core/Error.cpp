/*
 * Builds error values and derives their texts from the user-info map. A lookup asks for one exact
 * type and treats a value of another type as absent. description() wraps whatever
 * localizedDescription() answers, so it too falls back to the sentence made from domain and code.
 */
#include "platform/core/Error.h"

namespace platform {

Error::Error(std::string domain, long code, UserInfo userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {}

Error Error::make(std::string domain, long code, std::string description,
                  std::optional<Error> underlying) {
  UserInfo info{{kLocalizedDescriptionKey, std::move(description)}};
  // Stored by value as an Error, the exact type underlyingError() asks for.
  if (underlying) info.emplace(kUnderlyingErrorKey, *underlying);
  return Error(std::move(domain), code, std::move(info));
}

std::optional<std::string> Error::userInfoString(const std::string& key) const {
  if (const auto* text = userInfoValue<std::string>(key)) return *text;
  // The stored pointer may itself be null, which std::string cannot be built from, so that counts
  // as no text.
  if (const auto* text = userInfoValue<const char*>(key); text && *text) return std::string(*text);
  return std::nullopt;
}

std::string Error::localizedDescription() const {
  if (auto text = userInfoString(kLocalizedDescriptionKey)) return *text;
  return "The operation couldn\u2019t be completed. (" + domain_ + " error " +
         std::to_string(code_) + ".)";
}

std::optional<std::string> Error::localizedFailureReason() const {
  return userInfoString(kLocalizedFailureReasonKey);
}

std::optional<Error> Error::underlyingError() const {
  if (const auto* error = userInfoValue<Error>(kUnderlyingErrorKey)) return *error;
  return std::nullopt;
}

std::string Error::description() const {
  return "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" +
         localizedDescription() + "\"";
}

Error Error::withUserInfoValue(const std::string& key, std::any value) const {
  Error copy = *this;
  copy.userInfo_[key] = std::move(value);
  return copy;
}

}  // namespace platform
