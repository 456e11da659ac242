/*
 * These tests fix how media value types are read from JSON and written back, and how a status
 * object reports what an update changed. Most parse a literal, check the getters and then compare
 * dump() text exactly, so key order and number formatting count as behaviour. The types nest: a
 * style holds colours, media information holds tracks, metadata and a style, and a status takes in
 * media information. Unusable JSON gives an empty result, while the bad constructor and setter
 * arguments tried here end the process and so need death tests.
 */
#include <gtest/gtest.h>

#include "SDK/Framework/Classes/PLXMediaStatus.h"

namespace {

using platform::Json;

TEST(PLXColorTest, CSSText) {
  const PLXColor color("#FF000080");
  // The last hex pair is alpha: 0x80 is 128, which gives 128/255, about 0.502.
  EXPECT_EQ(color, PLXColor(1, 0, 0, 128.0f / 255));
  EXPECT_EQ(color.CSSString(), "#FF000080");
  // Lower-case hex digits are accepted, but the written form is in upper case.
  EXPECT_EQ(PLXColor("#00ff7fff").CSSString(), "#00FF7FFF");
  // A leading # and exactly eight hex digits are required. "##FF0000F" has the right length of
  // nine characters but its second # is not a digit. Bad text yields transparent black instead of
  // an error.
  for (const char* bad : {"#FF0000", "FF000080FF", "", "#FF00GG80", "##FF0000F"})
    EXPECT_EQ(PLXColor(bad), PLXColor(0, 0, 0, 0)) << bad;
  // Components are clamped to the range 0 to 1, so 1.5 becomes 1 and -0.2 becomes 0.
  EXPECT_EQ(PLXColor(1.5f, -0.2f, 0.5f, 2), PLXColor(1, 0, 0.5f, 1));
  EXPECT_EQ(PLXColor::decode(color.encode()), color);
  EXPECT_EQ(PLXColor::cyanColor(), PLXColor(0, 1, 1, 1));
  // The values fit a seed of 17 and a step of h * 31 + component: 17 * 31 + 0 is 527, followed by
  // three more multiplications. With red at 1 the first step gives 528, so red is folded in first.
  EXPECT_EQ(PLXColor(0, 0, 0, 0).hash(), 527u * 31 * 31 * 31);
  EXPECT_EQ(PLXColor(1, 0, 0, 0).hash(), 528u * 31 * 31 * 31);
}

TEST(PLXMediaTextTrackStyleTest, JSONForms) {
  // The input mixes good values with a number where a name belongs and an explicit null, to show
  // that one odd field does not make the whole style unreadable.
  const auto read = PLXMediaTextTrackStyle::fromJSONObject(Json::parse(
      R"({"edgeType": "NONE", "windowType": 5, "fontStyle": "BOLD", "foregroundColor": "#FFFFFFFF",
          "fontGenericFamily": "CURSIVE", "customData": null})"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->fontScale(), 1.0f);
  // An edge type of -1 is not written, so the dump below has no edgeType key.
  EXPECT_EQ(read->edgeType(), -1);
  // The number 5 is not taken as a window type. The field reads as 0, and 0 is left out when
  // writing.
  EXPECT_EQ(read->windowType(), 0);
  EXPECT_EQ(read->fontStyle(), PLXMediaTextTrackStyle::kFontStyleBold);
  EXPECT_EQ(read->fontGenericFamily(), PLXMediaTextTrackStyle::kFontFamilyCursive);
  EXPECT_EQ(read->foregroundColor(), PLXColor::whiteColor());
  // An explicit null is kept and written back as "customData":null, whereas a style that never had
  // custom data writes no such key.
  EXPECT_EQ(read->customData(), Json());
  // The font scale was absent from the input, yet its default of 1.0 is written. Keys follow the
  // writer's order, not the order in which they were read.
  EXPECT_EQ(read->JSONObject().dump(),
            R"({"fontScale":1.0,"foregroundColor":"#FFFFFFFF","fontGenericFamily":"CURSIVE",)"
            R"("fontStyle":"BOLD","customData":null})");

  PLXMediaTextTrackStyle style;
  // A scale of 0 and a font style of -1 act as unset and are left out of the JSON. Reading that
  // JSON back therefore gives the default scale of 1.0, not 0.
  style.setFontScale(0);
  style.setWindowType(PLXMediaTextTrackStyle::kWindowNormal);
  // The radius is stored now but written only with rounded corners: it is missing from the first
  // dump and appears as 5.0 once the window type changes.
  style.setWindowRoundedCornerRadius(5);
  style.setEdgeType(PLXMediaTextTrackStyle::kEdgeDropShadow);
  style.setFontStyle(-1);
  EXPECT_EQ(style.JSONObject().dump(), R"({"edgeType":"DROP_SHADOW","windowType":"NORMAL"})");
  EXPECT_EQ(PLXMediaTextTrackStyle::fromJSONObject(style.JSONObject())->fontScale(), 1.0f);
  style.setWindowType(PLXMediaTextTrackStyle::kWindowRoundedCorners);
  // The scale must print as 0.8. Widening 0.8f to double without rounding would print
  // 0.800000011920929.
  style.setFontScale(0.8f);
  EXPECT_EQ(style.JSONObject().dump(), R"({"fontScale":0.8,"edgeType":"DROP_SHADOW",)"
                                       R"("windowType":"ROUNDED_CORNERS",)"
                                       R"("windowRoundedCornerRadius":5.0})");
  EXPECT_EQ(PLXMediaTextTrackStyle().JSONObject().dump(),
            R"({"fontScale":1.0,"fontStyle":"NORMAL"})");
  EXPECT_FALSE(PLXMediaTextTrackStyle::fromJSONObject(Json::array()));
}

TEST(PLXMediaTrackTest, JSONForms) {
  const auto track = PLXMediaTrack::fromJSONObject(
      Json::parse(R"({"trackId": 3, "type": "TEXT", "subtype": "FORCED", "name": "En"})"));
  ASSERT_TRUE(track);
  EXPECT_EQ(track->type(), PLXMediaTrack::kTypeText);
  // "FORCED" is not a known subtype, so it reads as 0 and is dropped on writing, while the track
  // itself stays usable.
  EXPECT_EQ(track->textSubtype(), 0);
  EXPECT_EQ(track->JSONObject().dump(), R"({"trackId":3,"type":"TEXT","name":"En"})");
  // A track ID is required; without one there is no track.
  EXPECT_FALSE(PLXMediaTrack::fromJSONObject(Json::parse(R"({"type": "TEXT"})")));
  EXPECT_FALSE(
      PLXMediaTrack::fromJSONObject(Json::parse(R"({"trackId": 1, "subtype": "SUBTITLES"})")));
  const PLXMediaTrack full(1, "c", "text/vtt", 1, 1, "N", "en", Json{{"k", 1}});
  EXPECT_EQ(PLXMediaTrack::fromJSONObject(full.JSONObject()), full);
  EXPECT_NE(full.description().find(
                ":PLXMediaTrack> id: 1, content-id: c, content-type: text/vtt, type: 1, "
                "subtype: 1, name: N, lang: en"),
            std::string::npos);
  // A text track of subtype 1 must have a language. The constructor treats its absence as a
  // programming error and aborts with this message.
  EXPECT_DEATH(PLXMediaTrack(1, {}, {}, 1, 1, {}, std::nullopt, {}),
               "language code must be non-nil if subtype is subtitles");
}

TEST(PLXMediaMetadataTest, OnlyTheTypesKeysTravel) {
  // Each entry takes a different path: title fits type 1, season does not belong to it, myKey is
  // an app's own key, com.veltra.other has the reserved prefix, studio has a number where text is
  // needed, and the second image is not an object.
  const auto movie = PLXMediaMetadata::fromJSONObject(Json::parse(
      R"({"metadataType": 1, "title": "T", "season": 2, "myKey": "x", "com.veltra.other": 1,
          "studio": 7, "images": [{"url": "http://h/p"}, 5]})"));
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->stringForKey(PLXMediaMetadata::kTitle), "T");
  EXPECT_FALSE(movie->containsKey(PLXMediaMetadata::kSeasonNumber));
  EXPECT_FALSE(movie->containsKey(PLXMediaMetadata::kStudio));
  EXPECT_EQ(movie->objectForKey("myKey"), Json("x"));
  EXPECT_FALSE(movie->containsKey("com.veltra.other"));
  EXPECT_EQ(movie->images().size(), 1u);
  // The two keys are the title and myKey; neither the metadata type nor the images are counted.
  EXPECT_EQ(movie->allKeys().size(), 2u);
  EXPECT_EQ(
      movie->JSONObject().dump(),
      R"({"metadataType":1,"title":"T","myKey":"x","images":[{"url":"http://h/p","width":0,"height":0}]})");

  // Type 7 does not write the title, although type 1 does. The app's own key is still written
  // under its plain name, and the key with the reserved prefix is held back on writing just as it
  // is on reading.
  PLXMediaMetadata other(7);
  other.setString("T", PLXMediaMetadata::kTitle);
  other.setInteger(3, "mine");
  other.setString("x", "com.veltra.hidden");
  EXPECT_EQ(other.JSONObject().dump(), R"({"metadataType":7,"mine":3})");

  PLXMediaMetadata photo(PLXMediaMetadata::kPhoto);
  photo.setDouble(1.5, PLXMediaMetadata::kLocationLatitude);
  photo.setInteger(640, PLXMediaMetadata::kWidth);
  EXPECT_EQ(photo.doubleForKey(PLXMediaMetadata::kLocationLatitude), 1.5);
  // The second argument is the fallback returned when the key is absent.
  EXPECT_EQ(photo.integerForKey(PLXMediaMetadata::kHeight, 9), 9);
  const auto back = PLXMediaMetadata::fromJSONObject(photo.JSONObject());
  EXPECT_EQ(back, photo);
  // Clearing a key that was never set is allowed. The integer added next is what makes the two
  // objects differ.
  photo.setString(std::nullopt, "absent");
  photo.setInteger(1, "extra");
  EXPECT_NE(back, photo);
  EXPECT_FALSE(PLXMediaMetadata::fromJSONObject(Json("x")));
  // A predefined key has a fixed value type, and a setter of another type aborts. The message
  // names the full key.
  EXPECT_DEATH(photo.setString("x", PLXMediaMetadata::kWidth),
               "Value for com.veltra.plix.metadata.WIDTH must be of type Integer");
}

TEST(PLXMediaMetadataTest, Dates) {
  const double jan2 = 1388620800;  // 2014-01-02 00:00:00 GMT
  PLXMediaMetadata metadata;
  // A time at exactly midnight GMT is written as a date alone; any later time of day adds the time
  // and a Z.
  metadata.setDate(jan2, PLXMediaMetadata::kReleaseDate);
  EXPECT_EQ(metadata.dateAsStringForKey(PLXMediaMetadata::kReleaseDate), "20140102");
  EXPECT_EQ(metadata.dateForKey(PLXMediaMetadata::kReleaseDate), jan2);
  const double later = jan2 + 10 * 3600 + 30 * 60 + 5;
  metadata.setDate(later, PLXMediaMetadata::kReleaseDate);
  EXPECT_EQ(metadata.dateAsStringForKey(PLXMediaMetadata::kReleaseDate), "20140102T103005Z");
  EXPECT_EQ(metadata.dateForKey(PLXMediaMetadata::kReleaseDate), later);
  // Offsets work with or without a colon and are converted to GMT: 12:30:05 at +02:00 and 07:30:05
  // at -0300 are both 10:30:05. The 30th of February is refused, not rolled into March, and a time
  // needs its seconds and the T separator.
  const struct {
    const char* text;
    std::optional<double> date;
  } cases[] = {{"20140102T123005+02:00", later}, {"20140102T073005-0300", later},
               {"20140230", std::nullopt},       {"2014010", std::nullopt},
               {"20140102T1030", std::nullopt},  {"20140102X103005Z", std::nullopt}};
  for (const auto& c : cases) {
    // An unreadable date does not make the metadata as a whole fail, so the dereference holds for
    // the bad cases too; the failure shows up in dateForKey.
    PLXMediaMetadata parsed =
        *PLXMediaMetadata::fromJSONObject(Json{{"metadataType", 0}, {"releaseDate", c.text}});
    EXPECT_EQ(parsed.dateForKey(PLXMediaMetadata::kReleaseDate), c.date) << c.text;
  }
  metadata.setDate(std::nullopt, PLXMediaMetadata::kReleaseDate);
  EXPECT_FALSE(metadata.containsKey(PLXMediaMetadata::kReleaseDate));
}

TEST(PLXMediaInformationTest, JSONForms) {
  const auto media = PLXMediaInformation::fromJSONObject(
      Json::parse(R"({"contentId": "c1", "streamType": "live", "duration": 12.5,
                      "metadata": {"metadataType": 0, "title": "T"}, "customData": {"a": 1}})"));
  ASSERT_TRUE(media);
  // Stream type names are case-sensitive. "live" reads as unknown and is written back as "NONE".
  EXPECT_EQ(media->streamType(), PLXMediaInformation::kStreamUnknown);
  EXPECT_TRUE(media->mediaTracks().empty());
  EXPECT_EQ(media->JSONObject().dump(),
            R"({"contentId":"c1","streamType":"NONE","metadata":{"metadataType":0,"title":"T"},)"
            R"("duration":12.5,"customData":{"a":1}})");
  const auto live = PLXMediaInformation::fromJSONObject(Json::parse(
      R"({"contentId": "c2", "streamType": "LIVE", "contentType": "video/mp4",
          "tracks": [{"trackId": 1, "type": "AUDIO"}, {"type": "VIDEO"}],
          "textTrackStyle": {"fontScale": 2}})"));
  ASSERT_TRUE(live);
  EXPECT_EQ(live->streamType(), PLXMediaInformation::kStreamLive);
  // The second track has no ID and is skipped without rejecting the media that contains it.
  EXPECT_EQ(live->mediaTracks().size(), 1u);
  EXPECT_EQ(PLXMediaInformation::fromJSONObject(live->JSONObject()), live);
  // The content ID must be a non-empty string. Reading returns nothing when it is not, whereas the
  // constructor aborts on an empty one.
  for (const char* bad :
       {R"({"streamType": "LIVE"})", R"({"contentId": 5})", R"({"contentId": ""})", "[]"})
    EXPECT_FALSE(PLXMediaInformation::fromJSONObject(Json::parse(bad))) << bad;
  EXPECT_DEATH(PLXMediaInformation("", 1, {}, {}, 0, {}), "Content ID cannot be empty");
}

TEST(PLXMediaStatusTest, UpdatesReportWhatChanged) {
  // The result of an update is a bit mask: 1 for a new media session, 2 for changed status and 4
  // for changed metadata. The first update gives 1 + 2 = 3, and repeating it gives 0.
  PLXMediaStatus status;
  const Json playing = Json::parse(R"({"mediaSessionId": 5, "playerState": "PLAYING",
                                       "supportedMediaCommands": 0, "activeTrackIds": [1]})");
  EXPECT_EQ(status.updateFromJSONObject(playing), 3);
  EXPECT_EQ(status.updateFromJSONObject(playing), 0);
  // This local change makes the same JSON differ from the stored state again, 7 against 0, so the
  // next update reports 2.
  status.setSupportedMediaCommands(7);
  EXPECT_EQ(status.updateFromJSONObject(playing), 2);
  EXPECT_EQ(status.supportedMediaCommands(), 0);
  EXPECT_FALSE(status.isMediaCommandSupported(1));

  const Json withData = Json::parse(R"({"mediaSessionId": 5, "customData": {"x": 1}})");
  EXPECT_EQ(status.updateFromJSONObject(withData), 2);
  // Custom data counts as a change whenever it is present, even if it equals the stored value.
  EXPECT_EQ(status.updateFromJSONObject(withData), 2);
  // This update named no player state; a missing key leaves the earlier one in place.
  EXPECT_EQ(status.playerState(), PLXMediaStatus::kPlayerPlaying);

  const Json media = Json::parse(R"({"mediaSessionId": 5, "media": {"contentId": "c"}})");
  EXPECT_EQ(status.updateFromJSONObject(media), 2);
  const Json withMetadata =
      Json::parse(R"({"mediaSessionId": 5, "media": {"contentId": "c", "metadata": {}}})");
  // Going from no metadata to an empty metadata object counts as a metadata change, hence 2 + 4 =
  // 6.
  EXPECT_EQ(status.updateFromJSONObject(withMetadata), 6);

  EXPECT_EQ(status.updateFromJSONObject(Json::parse(
                R"({"mediaSessionId": 5, "playerState": "IDLE", "idleReason": "FINISHED"})")),
            2);
  EXPECT_EQ(status.idleReason(), PLXMediaStatus::kIdleFinished);
  EXPECT_EQ(status.updateFromJSONObject(
                Json::parse(R"({"mediaSessionId": 5, "playerState": "PLAYING"})")),
            2);
  // Leaving the idle state clears the idle reason, although the JSON did not mention it.
  EXPECT_EQ(status.idleReason(), PLXMediaStatus::kIdleNone);
  EXPECT_EQ(status.updateFromJSONObject(Json("x")), 0);
}

TEST(PLXMediaStatusTest, IgnoreFlags) {
  PLXMediaStatus status(Json::parse(R"({"mediaSessionId": 1, "currentTime": 3,
                                        "volume": {"level": 0.5, "muted": true}, "playbackRate": 1})"));
  EXPECT_EQ(status.streamPosition(), 3);
  EXPECT_EQ(status.volume(), 0.5f);
  EXPECT_TRUE(status.isMuted());
  EXPECT_EQ(status.playbackRate(), 1.0f);
  const Json changed =
      Json::parse(R"({"mediaSessionId": 1, "currentTime": 4, "volume": {"level": 0.7}})");
  // The flags combine with a bitwise or. Skipped values are not stored, so the same JSON without
  // flags still counts as a change afterwards.
  EXPECT_EQ(status.updateFromJSONObject(
                changed, PLXMediaStatus::kIgnoreVolume | PLXMediaStatus::kIgnoreStreamPosition),
            0);
  EXPECT_EQ(status.volume(), 0.5f);
  EXPECT_EQ(status.updateFromJSONObject(changed), 2);
  EXPECT_EQ(status.volume(), 0.7f);
  // A volume object without "muted" means not muted, so the earlier true does not survive.
  EXPECT_FALSE(status.isMuted());
  EXPECT_EQ(status.streamPosition(), 4);
}

}  // namespace
