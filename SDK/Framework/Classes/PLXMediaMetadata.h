#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SDK/Framework/Classes/PLXImage.h"
#include "platform/core/Json.h"

// Descriptive fields of a piece of media (a typed key/value table) and its images. Known
// fields travel under their JSON keys when the metadata type lists them; the caller's own keys
// travel as they are.
class PLXMediaMetadata {
 public:
  enum MetadataType : long { kGeneric, kMovie, kTVShow, kMusicTrack, kPhoto };
  enum FieldType : long { kFieldNone, kFieldString, kFieldInteger, kFieldDouble, kFieldDate };

  static constexpr const char* kCreationDate = "com.veltra.plix.metadata.CREATION_DATE";
  static constexpr const char* kReleaseDate = "com.veltra.plix.metadata.RELEASE_DATE";
  static constexpr const char* kBroadcastDate = "com.veltra.plix.metadata.BROADCAST_DATE";
  static constexpr const char* kTitle = "com.veltra.plix.metadata.TITLE";
  static constexpr const char* kSubtitle = "com.veltra.plix.metadata.SUBTITLE";
  static constexpr const char* kArtist = "com.veltra.plix.metadata.ARTIST";
  static constexpr const char* kAlbumArtist = "com.veltra.plix.metadata.ALBUM_ARTIST";
  static constexpr const char* kAlbumTitle = "com.veltra.plix.metadata.ALBUM_TITLE";
  static constexpr const char* kComposer = "com.veltra.plix.metadata.COMPOSER";
  static constexpr const char* kDiscNumber = "com.veltra.plix.metadata.DISC_NUMBER";
  static constexpr const char* kTrackNumber = "com.veltra.plix.metadata.TRACK_NUMBER";
  static constexpr const char* kSeasonNumber = "com.veltra.plix.metadata.SEASON_NUMBER";
  static constexpr const char* kEpisodeNumber = "com.veltra.plix.metadata.EPISODE_NUMBER";
  static constexpr const char* kSeriesTitle = "com.veltra.plix.metadata.SERIES_TITLE";
  static constexpr const char* kStudio = "com.veltra.plix.metadata.STUDIO";
  static constexpr const char* kWidth = "com.veltra.plix.metadata.WIDTH";
  static constexpr const char* kHeight = "com.veltra.plix.metadata.HEIGHT";
  static constexpr const char* kLocationName = "com.veltra.plix.metadata.LOCATION_NAME";
  static constexpr const char* kLocationLatitude = "com.veltra.plix.metadata.LOCATION_LATITUDE";
  static constexpr const char* kLocationLongitude = "com.veltra.plix.metadata.LOCATION_LONGITUDE";

  explicit PLXMediaMetadata(long metadataType = kGeneric) : metadataType_(metadataType) {}
  // None (logged) unless json is an object.
  static std::optional<PLXMediaMetadata> fromJSONObject(const platform::Json& json);

  long metadataType() const { return metadataType_; }

  // Typed access; a known field of another type is a programming error. Reads of a value of
  // the wrong kind give the default; an absent value removes the field.
  void setString(std::optional<std::string> value, std::string_view key);
  std::optional<std::string> stringForKey(std::string_view key) const;
  void setInteger(long value, std::string_view key);
  long integerForKey(std::string_view key, long defaultValue = 0) const;
  void setDouble(double value, std::string_view key);
  double doubleForKey(std::string_view key, double defaultValue = 0.0) const;
  // Dates are seconds since 1970, kept as text in GMT: "yyyyMMdd" at midnight, else
  // "yyyyMMddTHHmmssZ".
  void setDate(std::optional<double> secondsSince1970, std::string_view key);
  // None (logged) when the text does not parse.
  std::optional<double> dateForKey(std::string_view key) const;
  std::optional<std::string> dateAsStringForKey(std::string_view key) const;

  bool containsKey(std::string_view key) const;
  std::vector<std::string> allKeys() const;
  std::optional<platform::Json> objectForKey(std::string_view key) const;

  const std::vector<PLXImage>& images() const { return images_; }
  void addImage(PLXImage image) { images_.push_back(std::move(image)); }
  void removeAllMediaImages() { images_.clear(); }

  platform::Json JSONObject() const;

  // The fields only; type and images don't count.
  bool operator==(const PLXMediaMetadata& other) const;
  std::string description() const;

  static std::optional<std::string> JSONKeyForField(std::string_view field);
  static std::optional<std::string> fieldForJSONKey(std::string_view JSONKey);
  static long typeForField(std::string_view field);
  static std::string nameForFieldType(long type);
  static void assertIfField(std::string_view field, long isNotType);

 private:
  void setField(std::string_view key, std::optional<platform::Json> value);

  long metadataType_;
  platform::Json fields_ = platform::Json::object();
  std::vector<PLXImage> images_;
};
