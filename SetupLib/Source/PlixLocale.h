#pragma once

#include <optional>
#include <string>

// A locale the device reports or offers.
class PlixLocale {
 public:
  PlixLocale(std::optional<std::string> identifier, std::optional<std::string> displayName);

  const std::optional<std::string>& identifier() const { return identifier_; }
  void setIdentifier(std::optional<std::string> identifier) { identifier_ = std::move(identifier); }
  const std::optional<std::string>& displayName() const { return displayName_; }
  void setDisplayName(std::optional<std::string> displayName) {
    displayName_ = std::move(displayName);
  }

  // Components of the identifier; none when it has none.
  std::optional<std::string> countryCode() const;
  std::optional<std::string> languageCode() const;
  // The name of this locale written in the locale with the given identifier; none without an
  // identifier.
  std::optional<std::string> displayNameInLocaleWithIdentifier(
      const std::string& localeIdentifier) const;
  // ... in the application's locale (the preferred language with the current country).
  std::optional<std::string> displayNameInApplicationLocale() const;
  // ... in this locale itself.
  std::optional<std::string> displayNameInNativeLocale() const;

  // Both texts present and equal on both sides: a record missing either text equals nothing,
  // not even itself.
  bool isEqual(const PlixLocale& other) const;
  bool operator==(const PlixLocale& other) const { return isEqual(other); }

  // The identifier, then the display name as: en_US "(English")
  std::string description() const;

 private:
  std::optional<std::string> identifier_;
  std::optional<std::string> displayName_;
};
