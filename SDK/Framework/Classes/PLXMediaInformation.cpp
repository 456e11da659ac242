/*
 * Builds the description of a media item, checks its content id and converts it to and from the
 * JSON exchanged with the receiver. Both constructors end in the full one, which asserts a
 * non-empty id, while the JSON path tests the id first and returns none. Metadata, tracks and text
 * style are converted by their own classes, and one name table serves the stream type in both
 * directions.
 */
#include "SDK/Framework/Classes/PLXMediaInformation.h"

#include "SDK/Framework/Classes/PLXEnumNames.h"
#include "SDK/Framework/Classes/PLXLogger.h"
#include "SDK/Framework/Classes/PLXTypedValueLookup.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/core/JsonLookup.h"

namespace {

// kStreamUnknown has no entry, so it doesn't survive a round trip: 99 is written as "NONE", which
// reads back as kStreamNone, 0.
constexpr plx_enum_names::Entry kStreamTypes[] = {
    {PLXMediaInformation::kStreamNone, "NONE"},
    {PLXMediaInformation::kStreamBuffered, "BUFFERED"},
    {PLXMediaInformation::kStreamLive, "LIVE"}};

constexpr const char* kEmptyContentID = "Content ID cannot be empty";

}  // namespace

PLXMediaInformation::PLXMediaInformation(std::string contentID, long streamType,
                                         std::optional<std::string> contentType,
                                         std::optional<PLXMediaMetadata> metadata,
                                         double streamDuration,
                                         std::vector<PLXMediaTrack> mediaTracks,
                                         std::optional<PLXMediaTextTrackStyle> textTrackStyle,
                                         std::optional<platform::Json> customData)
    : contentID_(std::move(contentID)),
      streamType_(streamType),
      contentType_(std::move(contentType)),
      metadata_(std::move(metadata)),
      streamDuration_(streamDuration),
      mediaTracks_(std::move(mediaTracks)),
      textTrackStyle_(std::move(textTrackStyle)),
      customData_(std::move(customData)) {
  // Tests the member, not the parameter, because contentID has already been moved from here.
  PLATFORM_ASSERT(!contentID_.empty(), kEmptyContentID);
}

// Starts with no tracks and no text style; the full constructor it delegates to checks the id.
PLXMediaInformation::PLXMediaInformation(std::string contentID, long streamType,
                                         std::optional<std::string> contentType,
                                         std::optional<PLXMediaMetadata> metadata,
                                         double streamDuration,
                                         std::optional<platform::Json> customData)
    : PLXMediaInformation(std::move(contentID), streamType, std::move(contentType),
                          std::move(metadata), streamDuration, {}, std::nullopt,
                          std::move(customData)) {}

void PLXMediaInformation::setContentID(std::string contentID) {
  // Must come before the move, while the parameter still holds the text and the old id is
  // untouched.
  PLATFORM_ASSERT(!contentID.empty(), kEmptyContentID);
  contentID_ = std::move(contentID);
}

std::optional<PLXMediaInformation> PLXMediaInformation::fromJSONObject(const platform::Json& json) {
  auto contentID = plx_stringForKey(json, "contentId");
  // A receiver's empty id must not stop the program.
  if (!contentID || contentID->empty()) return std::nullopt;
  // Stays none when the key is absent or its value isn't an object; the rest of the media is still
  // parsed.
  std::optional<PLXMediaMetadata> metadata;
  if (const platform::Json* value = platform::jsonValueForKey(json, "metadata"))
    metadata = PLXMediaMetadata::fromJSONObject(*value);
  std::vector<PLXMediaTrack> tracks;
  if (const auto array = plx_arrayForKey(json, "tracks"))
    for (const auto& element : *array)
      if (auto track = PLXMediaTrack::fromJSONObject(element)) tracks.push_back(std::move(*track));
  std::optional<PLXMediaTextTrackStyle> style;
  if (const platform::Json* value = platform::jsonValueForKey(json, "textTrackStyle"))
    style = PLXMediaTextTrackStyle::fromJSONObject(*value);
  // Points into json, so the value is copied into the result below, which then doesn't depend on
  // how long json lives.
  const platform::Json* customData = platform::jsonValueForKey(json, "customData");
  return PLXMediaInformation(
      std::move(*contentID),
      plx_enum_names::valueForKey(json, "streamType", kStreamTypes, kStreamUnknown)
          .value_or(kStreamUnknown),
      plx_stringForKey(json, "contentType"), std::move(metadata),
      plx_doubleForKey(json, "duration"), std::move(tracks), std::move(style),
      customData ? std::optional<platform::Json>(*customData) : std::nullopt);
}

platform::Json PLXMediaInformation::JSONObject() const {
  platform::Json json = {{"contentId", contentID_}};
  const char* streamType = plx_enum_names::nameForValue(kStreamTypes, streamType_);
  // Covers each value without a table entry, as the constructor accepts any number.
  json["streamType"] = streamType ? streamType : "NONE";
  plx_setStringValue(json, contentType_, "contentType");
  if (metadata_) json["metadata"] = metadata_->JSONObject();
  json["duration"] = streamDuration_;
  // An empty list is left out of the message, and reading a message without "tracks" gives an
  // empty list again.
  if (!mediaTracks_.empty()) {
    platform::Json tracks = platform::Json::array();
    for (const auto& track : mediaTracks_) tracks.push_back(track.JSONObject());
    json["tracks"] = std::move(tracks);
  }
  if (textTrackStyle_) json["textTrackStyle"] = textTrackStyle_->JSONObject();
  if (customData_) json["customData"] = *customData_;
  return json;
}

std::string PLXMediaInformation::description() const {
  return platform::format("<%p:%@> contentID: %@, streamType: %ld, contentType: %@, duration: %f",
                          static_cast<const void*>(this), "PLXMediaInformation", contentID_,
                          streamType_, contentType_, streamDuration_);
}
