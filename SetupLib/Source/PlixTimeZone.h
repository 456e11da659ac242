#pragma once

#include <optional>
#include <string>

// A time zone the device reports or offers.
class PlixTimeZone {
 public:
  PlixTimeZone(std::optional<std::string> identifier, std::optional<std::string> displayName,
               long gmtOffset);

  const std::optional<std::string>& identifier() const { return identifier_; }
  void setIdentifier(std::optional<std::string> identifier) { identifier_ = std::move(identifier); }
  const std::optional<std::string>& displayName() const { return displayName_; }
  void setDisplayName(std::optional<std::string> displayName) {
    displayName_ = std::move(displayName);
  }
  // Minutes east of UTC.
  long gmtOffset() const { return gmtOffset_; }
  void setGmtOffset(long gmtOffset) { gmtOffset_ = gmtOffset; }

  // All three equal, with both texts present: a record missing a text equals nothing.
  bool isEqual(const PlixTimeZone& other) const;
  bool operator==(const PlixTimeZone& other) const { return isEqual(other); }

  // America/Denver ("Mountain Time" UTC+-7:00); hours and minutes both carry the sign.
  std::string description() const;

 private:
  std::optional<std::string> identifier_;
  std::optional<std::string> displayName_;
  long gmtOffset_;
};
