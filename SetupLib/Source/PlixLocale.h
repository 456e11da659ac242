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
