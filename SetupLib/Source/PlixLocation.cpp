/*
 * Converts a location between its JSON form and optional fields. Both directions use the same
 * keys, and absent parts are left out of the output instead of being written as null.
 */
#include "SetupLib/Source/PlixLocation.h"

#include "SetupLib/Source/SetupJsonLookup.h"

PlixLocation::PlixLocation(std::optional<PlixCoordinates> coordinates,
                           std::optional<std::string> countryCode)
    : coordinates_(std::move(coordinates)), countryCode_(std::move(countryCode)) {}

PlixLocation::PlixLocation(const platform::Json& json) {
  if (!json.is_object()) return;
  // A lone latitude or longitude is dropped, since half a position can't be stored.
  if (json.contains("latitude") && json.contains("longitude"))
    coordinates_.emplace(setup_doubleForKey(json, "latitude"),
                         setup_doubleForKey(json, "longitude"));
  // Read independently of the coordinates, so a country can stand without a position.
  countryCode_ = setup_stringForKey(json, "country_code");
}

platform::Json PlixLocation::JSONObject() const {
  platform::Json json = platform::Json::object();
  if (coordinates_) {
    json["latitude"] = coordinates_->latitude();
    json["longitude"] = coordinates_->longitude();
  }
  if (countryCode_) json["country_code"] = *countryCode_;
  return json;
}
