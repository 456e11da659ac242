/*
 * Holds what identifies and describes one media item as a value that can be copied and compared.
 * Objects come from a caller through the constructors or from a receiver's message through
 * fromJSONObject(), and JSONObject() turns them back into a message. The content id, tracks and
 * text style have setters; the other parts change just by assigning a whole object.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "SDK/Framework/Classes/PLXMediaMetadata.h"
#include "SDK/Framework/Classes/PLXMediaTextTrackStyle.h"
#include "SDK/Framework/Classes/PLXMediaTrack.h"
#include "platform/core/Json.h"

// What the receiver's media player is to play.
class PLXMediaInformation {
 public:
  enum StreamType : long {
    kStreamNone = 0,
    kStreamBuffered = 1,
    kStreamLive = 2,
    // The result for a stream type that parsing doesn't recognise; it has no name of its own in
    // JSON.
    kStreamUnknown = 99
  };

  // An empty content id is a programming error.
  PLXMediaInformation(std::string contentID, long streamType,
                      std::optional<std::string> contentType,
                      std::optional<PLXMediaMetadata> metadata, double streamDuration,
                      std::vector<PLXMediaTrack> mediaTracks,
                      std::optional<PLXMediaTextTrackStyle> textTrackStyle,
                      std::optional<platform::Json> customData);
  PLXMediaInformation(std::string contentID, long streamType,
                      std::optional<std::string> contentType,
                      std::optional<PLXMediaMetadata> metadata, double streamDuration,
                      std::optional<platform::Json> customData);
  // None unless json is an object with a non-empty string "contentId". Tracks that don't
  // parse are skipped.
  static std::optional<PLXMediaInformation> fromJSONObject(const platform::Json& json);

  const std::string& contentID() const { return contentID_; }
  void setContentID(std::string contentID);
  long streamType() const { return streamType_; }
  const std::optional<std::string>& contentType() const { return contentType_; }
  const std::optional<PLXMediaMetadata>& metadata() const { return metadata_; }
  double streamDuration() const { return streamDuration_; }
  const std::vector<PLXMediaTrack>& mediaTracks() const { return mediaTracks_; }
  // Replaces the whole list, so references to elements obtained through mediaTracks() are no
  // longer valid afterwards.
  void setMediaTracks(std::vector<PLXMediaTrack> tracks) { mediaTracks_ = std::move(tracks); }
  const std::optional<PLXMediaTextTrackStyle>& textTrackStyle() const { return textTrackStyle_; }
  void setTextTrackStyle(std::optional<PLXMediaTextTrackStyle> style) {
    textTrackStyle_ = std::move(style);
  }
  const std::optional<platform::Json>& customData() const { return customData_; }

  platform::Json JSONObject() const;

  // Compares member by member, but metadata uses its own operator, which looks at its fields
  // alone.
  bool operator==(const PLXMediaInformation&) const = default;
  std::string description() const;

 private:
  std::string contentID_;
  // Kept as a plain number and not checked against StreamType.
  long streamType_;
  std::optional<std::string> contentType_;
  std::optional<PLXMediaMetadata> metadata_;
  double streamDuration_;
  std::vector<PLXMediaTrack> mediaTracks_;
  std::optional<PLXMediaTextTrackStyle> textTrackStyle_;
  // Carried unchanged in both directions under "customData".
  std::optional<platform::Json> customData_;
};
