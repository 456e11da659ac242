#pragma once

#include <optional>
#include <string>

#include "SetupLib/Source/PlixCoordinates.h"
#include "platform/core/Json.h"

// Where the device says it is.
class PlixLocation {
 public:
  PlixLocation(std::optional<PlixCoordinates> coordinates, std::optional<std::string> countryCode);
  // Coordinates only when both "latitude" and "longitude" are there; anything but an object
  // gives neither coordinates nor country.
  explicit PlixLocation(const platform::Json& json);

  const std::optional<PlixCoordinates>& coordinates() const { return coordinates_; }
  const std::optional<std::string>& countryCode() const { return countryCode_; }

  platform::Json JSONObject() const;

  bool operator==(const PlixLocation&) const = default;

 private:
  std::optional<PlixCoordinates> coordinates_;
  std::optional<std::string> countryCode_;
};
