#pragma once

#include <optional>
#include <string>

#include "platform/core/Json.h"

// One audio, video or text track of a piece of media.
class PLXMediaTrack {
 public:
  enum Type : long { kTypeUnknown, kTypeText, kTypeAudio, kTypeVideo };
  enum TextSubtype : long {
    kTextSubtypeUnknown = 0,
    kTextSubtypeSubtitles = 1,
    kTextSubtypeCaptions = 3,
    kTextSubtypeDescriptions = 4,
    kTextSubtypeChapters = 5,
    kTextSubtypeMetadata = 6,
  };

  // A subtitles track without a language is a programming error.
  PLXMediaTrack(long identifier, std::optional<std::string> contentIdentifier,
                std::optional<std::string> contentType, long type, long textSubtype,
                std::optional<std::string> name, std::optional<std::string> languageCode,
                std::optional<platform::Json> customData);
  // None unless json is an object with "trackId"; a subtitles track without "language" is
  // refused too (logged). Unknown type and subtype strings read as 0.
  static std::optional<PLXMediaTrack> fromJSONObject(const platform::Json& json);

  long identifier() const { return identifier_; }
  const std::optional<std::string>& contentIdentifier() const { return contentIdentifier_; }
  const std::optional<std::string>& contentType() const { return contentType_; }
  long type() const { return type_; }
  long textSubtype() const { return textSubtype_; }
  const std::optional<std::string>& name() const { return name_; }
  const std::optional<std::string>& languageCode() const { return languageCode_; }
  const std::optional<platform::Json>& customData() const { return customData_; }

  platform::Json JSONObject() const;

  bool operator==(const PLXMediaTrack&) const = default;
  std::string description() const;

 private:
  long identifier_;
  std::optional<std::string> contentIdentifier_;
  std::optional<std::string> contentType_;
  long type_;
  long textSubtype_;
  std::optional<std::string> name_;
  std::optional<std::string> languageCode_;
  std::optional<platform::Json> customData_;
};
