/*
 * Keeps a media item's metadata as a JSON object of fields and translates it to and from the
 * receiver's JSON. One table ties each known field key to its JSON key and value type: the typed
 * setters and getters assert against it, and both conversions use it to rename keys and to drop
 * fields that don't belong to the metadata type. A caller's own keys pass under their own names
 * unless reserved. Dates are held as text and parsed when dateForKey() asks for them, and images
 * are kept apart from the fields.
 */
#include "SDK/Framework/Classes/PLXMediaMetadata.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <span>

#include "SDK/Framework/Classes/PLXLogger.h"
#include "SDK/Framework/Classes/PLXTypedValueLookup.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/core/JsonLookup.h"

namespace {

using M = PLXMediaMetadata;

// key is the name used in fields_ and by callers, JSONKey the one in messages, and type the kind
// of value the accessors insist on.
struct Field {
  const char* key;
  const char* JSONKey;
  long type;
};

// A new row also needs its JSON key in the lists of predefinedJSONKeys() that should carry it;
// otherwise both conversions drop the field.
constexpr Field kFields[] = {
    {M::kCreationDate, "creationDateTime", M::kFieldDate},
    {M::kReleaseDate, "releaseDate", M::kFieldDate},
    {M::kBroadcastDate, "originalAirdate", M::kFieldDate},
    {M::kTitle, "title", M::kFieldString},
    {M::kSubtitle, "subtitle", M::kFieldString},
    {M::kArtist, "artist", M::kFieldString},
    {M::kAlbumArtist, "albumArtist", M::kFieldString},
    {M::kAlbumTitle, "albumName", M::kFieldString},
    {M::kComposer, "composer", M::kFieldString},
    {M::kDiscNumber, "discNumber", M::kFieldInteger},
    {M::kTrackNumber, "trackNumber", M::kFieldInteger},
    {M::kSeasonNumber, "season", M::kFieldInteger},
    {M::kEpisodeNumber, "episode", M::kFieldInteger},
    {M::kSeriesTitle, "seriesTitle", M::kFieldString},
    {M::kStudio, "studio", M::kFieldString},
    {M::kWidth, "width", M::kFieldInteger},
    {M::kHeight, "height", M::kFieldInteger},
    {M::kLocationName, "location", M::kFieldString},
    {M::kLocationLatitude, "latitude", M::kFieldDouble},
    {M::kLocationLongitude, "longitude", M::kFieldDouble},
};

// The metadata type is the index into the lists, so their order matters. A type outside 0 to 4
// gets the empty list, which lets just the caller's own fields through. The lists are static, so
// the returned reference stays valid.
const std::vector<std::string_view>& predefinedJSONKeys(long type) {
  static const std::vector<std::vector<std::string_view>> kByType = {
      {"title", "subtitle", "releaseDate"},
      {"title", "subtitle", "releaseDate", "studio"},
      {"title", "seriesTitle", "season", "episode", "originalAirdate"},
      {"title", "albumName", "artist", "albumArtist", "composer", "trackNumber", "discNumber",
       "releaseDate"},
      {"title", "artist", "location", "latitude", "longitude", "width", "height",
       "creationDateTime"},
  };
  static const std::vector<std::string_view> kNone;
  return type >= 0 && type < static_cast<long>(kByType.size()) ? kByType[type] : kNone;
}

bool isPredefined(long type, std::string_view JSONKey) {
  const auto& keys = predefinedJSONKeys(type);
  return std::find(keys.begin(), keys.end(), JSONKey) != keys.end();
}

// Null means a field the table doesn't know, which callers treat as the caller's own.
const Field* fieldWithKey(std::string_view key) {
  for (const auto& field : kFields)
    if (key == field.key) return &field;
  return nullptr;
}

const Field* fieldWithJSONKey(std::string_view JSONKey) {
  for (const auto& field : kFields)
    if (JSONKey == field.JSONKey) return &field;
  return nullptr;
}

// Keys of the metadata object itself, never taken as the caller's fields.
bool isReservedKey(std::string_view key) {
  return key == "metadataType" || key == "images" || key.starts_with("com.veltra");
}

// Dates as GMT text.

using Seconds = std::chrono::sys_seconds;

// Writes whole seconds in GMT, dropping fractions: 90061 is one day, one hour, one minute and one
// second, so it becomes "19700102T010101Z".
std::string textForDate(double secondsSince1970) {
  using namespace std::chrono;
  // Rounds down rather than toward zero so that times before 1970 fall in the right second: -0.5
  // becomes -1, which is 19691231T235959Z.
  const Seconds time{seconds(static_cast<long long>(std::floor(secondsSince1970)))};
  const auto day = floor<days>(time);
  const year_month_day date(day);
  const hh_mm_ss clock(time - day);
  const std::string dayText =
      platform::format("%04d%02u%02u", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  // Exact midnight is written as the date alone, so 86400 gives "19700102"; dateForText() reads
  // that back as midnight.
  if (clock.to_duration().count() == 0) return dayText;
  return dayText + platform::format("T%02ld%02ld%02ldZ", static_cast<long>(clock.hours().count()),
                                    static_cast<long>(clock.minutes().count()),
                                    static_cast<long>(clock.seconds().count()));
}

// Reads exactly count decimal digits, with no sign or space allowed. The length test comes first,
// so short text gives none and substr() never starts past the end.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (const char c : text.substr(at, count)) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "Z", "+HH:MM" or "+HHMM" (or "-").
std::optional<int> zoneOffsetSeconds(std::string_view zone) {
  if (zone == "Z") return 0;
  if (zone.size() != 5 && zone.size() != 6) return std::nullopt;
  if (zone[0] != '+' && zone[0] != '-') return std::nullopt;
  if (zone.size() == 6 && zone[3] != ':') return std::nullopt;
  const auto hours = digits(zone, 1, 2);
  // Counting from the end finds the minutes with or without the colon: "+05:30" and "+0530" both
  // give 5 * 3600 + 30 * 60 = 19800.
  const auto minutes = digits(zone, zone.size() - 2, 2);
  if (!hours || !minutes || *hours > 23 || *minutes > 59) return std::nullopt;
  const int offset = *hours * 3600 + *minutes * 60;
  return zone[0] == '-' ? -offset : offset;
}

// Accepts "YYYYMMDD" alone or followed by "THHMMSS" and a zone, and returns seconds since 1970.
// Anything else gives none.
std::optional<double> dateForText(std::string_view text) {
  using namespace std::chrono;
  const auto y = digits(text, 0, 4), m = digits(text, 4, 2), d = digits(text, 6, 2);
  if (!y || !m || !d) return std::nullopt;
  const year_month_day date{year(*y), month(static_cast<unsigned>(*m)),
                            day(static_cast<unsigned>(*d))};
  // Digits alone don't make a date: this rejects month 13 or 30 February.
  if (!date.ok()) return std::nullopt;
  const double midnight =
      static_cast<double>(sys_seconds(sys_days(date)).time_since_epoch().count());
  if (text.size() == 8) return midnight;
  const auto h = digits(text, 9, 2), min = digits(text, 11, 2), s = digits(text, 13, 2);
  // The shortest full form has 16 characters, ending in "Z". The length is tested before text[8]
  // is read and before substr(15) below. A seconds value of 60 is refused.
  if (text.size() < 16 || text[8] != 'T' || !h || !min || !s || *h > 23 || *min > 59 || *s > 59)
    return std::nullopt;
  const auto offset = zoneOffsetSeconds(text.substr(15));
  if (!offset) return std::nullopt;
  // The text gives local time, so the offset is subtracted: "19700102T010000+0100" is 86400 + 3600
  // - 3600 = 86400.
  return midnight + *h * 3600 + *min * 60 + *s - *offset;
}

}  // namespace

std::optional<PLXMediaMetadata> PLXMediaMetadata::fromJSONObject(const platform::Json& json) {
  if (!json.is_object()) {
    PLXLogger::sharedInstance().logFromFunction(__PRETTY_FUNCTION__,
                                                "JSONObject is not a dictionary: %@", json);
    return std::nullopt;
  }
  // The type has to be read before the loop, because it decides which known keys are kept.
  PLXMediaMetadata metadata(plx_integerForKey(json, "metadataType"));
  for (const auto& [key, value] : json.items()) {
    const Field* field = fieldWithJSONKey(key);
    if (!field) {
      // Unknown keys are kept under their own name with their value unchanged, whatever its JSON
      // type.
      if (!isReservedKey(key)) metadata.fields_[key] = value;
      continue;
    }
    // A known key that isn't listed for this type is dropped; "season" is kept for type 2 but not
    // for type 1.
    if (!isPredefined(metadata.metadataType_, key)) continue;
    switch (field->type) {
      case kFieldInteger:
        // A value that can't be read as an integer is stored as 0, so the field still counts as
        // present.
        metadata.fields_[field->key] = platform::jsonInteger(&value).value_or(0);
        break;
      case kFieldDouble:
        metadata.fields_[field->key] = platform::jsonDouble(&value).value_or(0.0);
        break;
      case kFieldString:
      case kFieldDate:
        // A date is stored as received, without parsing, so malformed text shows up later, in
        // dateForKey().
        metadata.setField(field->key, platform::jsonString(&value));
        break;
      // Reached just if a table row gets a type without a case above; the field is then logged and
      // left out.
      default:
        PLXLogger::sharedInstance().logFromFunction(
            __PRETTY_FUNCTION__, "Mapped field (%@ -> %@) has unknown type specified", key,
            field->key);
    }
  }
  // Images that don't parse are skipped, and the others keep their order.
  if (const auto images = plx_arrayForKey(json, "images"))
    for (const auto& element : *images)
      if (auto image = PLXImage::fromJSONObject(element)) metadata.addImage(std::move(*image));
  return metadata;
}

// Stores the value without the type assertion that the typed setters make.
void PLXMediaMetadata::setField(std::string_view key, std::optional<platform::Json> value) {
  platform::jsonSetValueForKey(fields_, key, std::move(value));
}

void PLXMediaMetadata::setString(std::optional<std::string> value, std::string_view key) {
  assertIfField(key, kFieldString);
  plx_setStringValue(fields_, std::move(value), key);
}

std::optional<std::string> PLXMediaMetadata::stringForKey(std::string_view key) const {
  assertIfField(key, kFieldString);
  return plx_stringForKey(fields_, key);
}

void PLXMediaMetadata::setInteger(long value, std::string_view key) {
  assertIfField(key, kFieldInteger);
  plx_setIntegerValue(fields_, value, key);
}

long PLXMediaMetadata::integerForKey(std::string_view key, long defaultValue) const {
  assertIfField(key, kFieldInteger);
  return plx_integerForKey(fields_, key, defaultValue);
}

void PLXMediaMetadata::setDouble(double value, std::string_view key) {
  assertIfField(key, kFieldDouble);
  plx_setDoubleValue(fields_, value, key);
}

double PLXMediaMetadata::doubleForKey(std::string_view key, double defaultValue) const {
  assertIfField(key, kFieldDouble);
  return plx_doubleForKey(fields_, key, defaultValue);
}

// The time is stored as text, so a fraction of a second is lost when it is read back.
void PLXMediaMetadata::setDate(std::optional<double> secondsSince1970, std::string_view key) {
  assertIfField(key, kFieldDate);
  plx_setStringValue(
      fields_, secondsSince1970 ? std::optional(textForDate(*secondsSince1970)) : std::nullopt,
      key);
}

// None means either no text under the key or text that doesn't parse; just the second case is
// logged.
std::optional<double> PLXMediaMetadata::dateForKey(std::string_view key) const {
  const auto text = dateAsStringForKey(key);
  if (!text) return std::nullopt;
  const auto date = dateForText(*text);
  if (!date)
    PLXLogger::sharedInstance().logFromFunction(
        __PRETTY_FUNCTION__, "Unable to parse date string '%@', ignoring value", *text);
  return date;
}

// Returns the stored text as it is, so it also serves dates that dateForKey() can't parse.
std::optional<std::string> PLXMediaMetadata::dateAsStringForKey(std::string_view key) const {
  assertIfField(key, kFieldDate);
  return plx_stringForKey(fields_, key);
}

bool PLXMediaMetadata::containsKey(std::string_view key) const {
  return platform::jsonValueForKey(fields_, key) != nullptr;
}

std::vector<std::string> PLXMediaMetadata::allKeys() const {
  std::vector<std::string> keys;
  for (const auto& [key, value] : fields_.items()) keys.push_back(key);
  return keys;
}

// Returns a copy, so changing it doesn't affect the stored field.
std::optional<platform::Json> PLXMediaMetadata::objectForKey(std::string_view key) const {
  const platform::Json* value = platform::jsonValueForKey(fields_, key);
  return value ? std::optional<platform::Json>(*value) : std::nullopt;
}

// Reverses fromJSONObject(): known keys are renamed and the caller's own are written as they are.
platform::Json PLXMediaMetadata::JSONObject() const {
  platform::Json json = {{"metadataType", metadataType_}};
  for (const auto& [key, value] : fields_.items()) {
    if (const Field* field = fieldWithKey(key)) {
      // A known field set for a type that doesn't list it stays in fields_ but isn't written out.
      if (isPredefined(metadataType_, field->JSONKey)) json[field->JSONKey] = value;
    } else if (!isReservedKey(key)) {
      json[key] = value;
    }
  }
  if (!images_.empty()) {
    platform::Json images = platform::Json::array();
    for (const auto& image : images_) images.push_back(image.JSONObject());
    json["images"] = std::move(images);
  }
  return json;
}

// Compares the fields alone; the metadata type and the images don't take part.
bool PLXMediaMetadata::operator==(const PLXMediaMetadata& other) const {
  return platform::jsonEquivalent(fields_, other.fields_);
}

std::string PLXMediaMetadata::description() const {
  return platform::format("<%p:%@> type: %ld, fields: %@, images: %lu",
                          static_cast<const void*>(this), "PLXMediaMetadata", metadataType_,
                          fields_, images_.size());
}

std::optional<std::string> PLXMediaMetadata::JSONKeyForField(std::string_view field) {
  const Field* entry = fieldWithKey(field);
  return entry ? std::optional<std::string>(entry->JSONKey) : std::nullopt;
}

std::optional<std::string> PLXMediaMetadata::fieldForJSONKey(std::string_view JSONKey) {
  const Field* entry = fieldWithJSONKey(JSONKey);
  return entry ? std::optional<std::string>(entry->key) : std::nullopt;
}

// kFieldNone marks a key outside the table, which may hold any type of value.
long PLXMediaMetadata::typeForField(std::string_view field) {
  const Field* entry = fieldWithKey(field);
  return entry ? entry->type : kFieldNone;
}

// The type is the index into the names, so their order has to follow the field type values.
std::string PLXMediaMetadata::nameForFieldType(long type) {
  static constexpr const char* kNames[] = {"None", "String", "Integer", "Double", "Date"};
  return type >= 0 && type < static_cast<long>(std::size(kNames)) ? kNames[type] : "Unknown";
}

// Asserts that a known field is used with its own type; keys outside the table pass with any.
// Despite the parameter's name, isNotType is the type the accessor requires.
void PLXMediaMetadata::assertIfField(std::string_view field, long isNotType) {
  const long type = typeForField(field);
  // The message names the type the table gives the field, not the one the caller used.
  PLATFORM_ASSERT(
      type == kFieldNone || type == isNotType,
      platform::format("Value for %@ must be of type %@", field, nameForFieldType(type)));
}
