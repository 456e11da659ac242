/*
 * Builds media tracks from JSON and writes them back, using one pair of tables for both
 * directions. The rule that a subtitles track has a language is enforced twice: the constructor
 * asserts it for calling code, while the JSON path tests it first and refuses the track, so
 * received data does not reach the assertion. Once built, a track has no setters, so the rule
 * continues to hold unless the whole object is assigned over.
 */
#include "SDK/Framework/Classes/PLXMediaTrack.h"

#include "SDK/Framework/Classes/PLXEnumNames.h"
#include "SDK/Framework/Classes/PLXLogger.h"
#include "SDK/Framework/Classes/PLXTypedValueLookup.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/core/JsonLookup.h"

namespace {

using plx_enum_names::Entry;

constexpr Entry kTypes[] = {{PLXMediaTrack::kTypeText, "TEXT"},
                            {PLXMediaTrack::kTypeAudio, "AUDIO"},
                            {PLXMediaTrack::kTypeVideo, "VIDEO"}};
// The values skip 2, so position in the table is not the value: "CAPTIONS" is the second entry but
// has the value 3.
constexpr Entry kSubtypes[] = {{PLXMediaTrack::kTextSubtypeSubtitles, "SUBTITLES"},
                               {PLXMediaTrack::kTextSubtypeCaptions, "CAPTIONS"},
                               {PLXMediaTrack::kTextSubtypeDescriptions, "DESCRIPTIONS"},
                               {PLXMediaTrack::kTextSubtypeChapters, "CHAPTERS"},
                               {PLXMediaTrack::kTextSubtypeMetadata, "METADATA"}};

long trackEnumForKey(const platform::Json& json, std::string_view key,
                     std::span<const Entry> table) {
  // An unlisted string and a missing key both end as 0 here, so callers can't tell them apart.
  return plx_enum_names::valueForKey(json, key, table, 0).value_or(0);
}

}  // namespace

PLXMediaTrack::PLXMediaTrack(long identifier, std::optional<std::string> contentIdentifier,
                             std::optional<std::string> contentType, long type, long textSubtype,
                             std::optional<std::string> name,
                             std::optional<std::string> languageCode,
                             std::optional<platform::Json> customData)
    : identifier_(identifier),
      contentIdentifier_(std::move(contentIdentifier)),
      contentType_(std::move(contentType)),
      type_(type),
      textSubtype_(textSubtype),
      name_(std::move(name)),
      languageCode_(std::move(languageCode)),
      customData_(std::move(customData)) {
  // Tests the members because the parameters have already been moved from. Only presence counts:
  // an empty language string passes.
  PLATFORM_ASSERT(textSubtype_ != kTextSubtypeSubtitles || languageCode_,
                  "language code must be non-nil if subtype is subtitles");
}

std::optional<PLXMediaTrack> PLXMediaTrack::fromJSONObject(const platform::Json& json) {
  // The key is checked separately because the integer lookup further down returns a plain long,
  // which can't say that the identifier was absent. This refusal is not logged.
  if (!platform::jsonValueForKey(json, "trackId")) return std::nullopt;
  const long subtype = trackEnumForKey(json, "subtype", kSubtypes);
  auto language = plx_stringForKey(json, "language");
  // Must come before the constructor call, whose assertion would otherwise be hit by the same
  // input. Captions and other subtypes may lack a language.
  if (subtype == kTextSubtypeSubtitles && !language) {
    // The receiver's input must not stop the program.
    PLXLogger::sharedInstance().logFromFunction(__PRETTY_FUNCTION__,
                                                "Subtitles track without a language: %@", json);
    return std::nullopt;
  }
  const platform::Json* customData = platform::jsonValueForKey(json, "customData");
  // "type" and "subtype" are read independently, so a subtype is kept even on an audio or video
  // track.
  return PLXMediaTrack(plx_integerForKey(json, "trackId"), plx_stringForKey(json, "trackContentId"),
                       plx_stringForKey(json, "trackContentType"),
                       trackEnumForKey(json, "type", kTypes), subtype,
                       plx_stringForKey(json, "name"), std::move(language),
                       customData ? std::optional<platform::Json>(*customData) : std::nullopt);
}

platform::Json PLXMediaTrack::JSONObject() const {
  platform::Json json = platform::Json::object();
  plx_setIntegerValue(json, identifier_, "trackId");
  plx_setStringValue(json, contentIdentifier_, "trackContentId");
  plx_setStringValue(json, contentType_, "trackContentType");
  // Type and subtype 0 have no table entry, so their keys are left out and read back as 0. An
  // unrecognised string received earlier is therefore not passed on.
  if (const char* type = plx_enum_names::nameForValue(kTypes, type_)) json["type"] = type;
  if (const char* subtype = plx_enum_names::nameForValue(kSubtypes, textSubtype_))
    json["subtype"] = subtype;
  plx_setStringValue(json, name_, "name");
  plx_setStringValue(json, languageCode_, "language");
  if (customData_) json["customData"] = *customData_;
  return json;
}

std::string PLXMediaTrack::description() const {
  // Type and subtype are printed as numbers, so a captions track shows "type: 1, subtype: 3".
  return platform::format(
      "<%p:%@> id: %ld, content-id: %@, content-type: %@, type: %ld, subtype: %ld, name: %@, "
      "lang: %@",
      static_cast<const void*>(this), "PLXMediaTrack", identifier_, contentIdentifier_,
      contentType_, type_, textSubtype_, name_, languageCode_);
}
