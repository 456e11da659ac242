/*
 * Converts a caption style to and from JSON. Reading pulls every key through small lookup helpers
 * into one constructor call, and writing goes through matching helpers that leave out what has no
 * JSON form. The tables tie enumeration values to their strings and serve both directions, so a
 * new value needs an entry here to be read or written. A round trip can lose detail: an
 * unrecognised string is read as kUnknownValue, is not written back, and next time is read as 0.
 */
#include "SDK/Framework/Classes/PLXMediaTextTrackStyle.h"

#include <charconv>
#include <cstdlib>

#include "SDK/Framework/Classes/PLXEnumNames.h"
#include "SDK/Framework/Classes/PLXTypedValueLookup.h"
#include "platform/core/Format.h"
#include "platform/core/JsonLookup.h"

namespace {

using plx_enum_names::Entry;
using Style = PLXMediaTextTrackStyle;

// The zero value has no entry, so a style without an edge writes no "edgeType" key, and a missing
// key reads back as zero.
constexpr Entry kEdgeTypes[] = {{Style::kEdgeOutline, "OUTLINE"},
                                {Style::kEdgeDropShadow, "DROP_SHADOW"},
                                {Style::kEdgeRaised, "RAISED"},
                                {Style::kEdgeDepressed, "DEPRESSED"}};
constexpr Entry kWindowTypes[] = {{Style::kWindowNormal, "NORMAL"},
                                  {Style::kWindowRoundedCorners, "ROUNDED_CORNERS"}};
constexpr Entry kFontGenericFamilies[] = {
    {Style::kFontFamilySansSerif, "SANS_SERIF"},
    {Style::kFontFamilyMonospacedSansSerif, "MONOSPACED_SANS_SERIF"},
    {Style::kFontFamilySerif, "SERIF"},
    {Style::kFontFamilyMonospacedSerif, "MONOSPACED_SERIF"},
    {Style::kFontFamilyCasual, "CASUAL"},
    {Style::kFontFamilyCursive, "CURSIVE"},
    {Style::kFontFamilySmallCapitals, "SMALL_CAPITALS"}};
// Here zero does have an entry: the normal style is written as "NORMAL", and a missing key also
// reads as normal.
constexpr Entry kFontStyles[] = {{Style::kFontStyleNormal, "NORMAL"},
                                 {Style::kFontStyleBold, "BOLD"},
                                 {Style::kFontStyleItalic, "ITALIC"},
                                 {Style::kFontStyleBoldItalic, "BOLD_ITALIC"}};

// Missing gives 0; a string outside the table gives the unknown value.
long styleEnumForKey(const platform::Json& json, std::string_view key,
                     std::span<const Entry> table) {
  // The two fallbacks differ: the last argument covers a string that is present but not listed,
  // giving -1, while value_or covers a missing key, giving 0.
  return plx_enum_names::valueForKey(json, key, table, Style::kUnknownValue).value_or(0);
}

void setEnum(platform::Json& json, const char* key, std::span<const Entry> table, long value) {
  // Values without a table entry yield a null name, and the key is then left out.
  if (const char* name = plx_enum_names::nameForValue(table, value)) json[key] = name;
}

std::optional<PLXColor> colorForKey(const platform::Json& json, std::string_view key) {
  const auto text = plx_stringForKey(json, key);
  // The text goes to PLXColor unchecked; only a missing string gives no color.
  return text ? std::optional<PLXColor>(PLXColor(*text)) : std::nullopt;
}

void setColor(platform::Json& json, const char* key, const std::optional<PLXColor>& color) {
  if (color) json[key] = color->CSSString();
}

// The float's shortest decimal form, so that 0.8f is written as 0.8.
double decimalOf(float value) {
  // A plain cast would turn 0.8f into about 0.800000012. Printing gives "0.8", the shortest text
  // that identifies the float, and parsing that gives the double nearest to 0.8.
  char text[32];
  // to_chars writes no terminator, so one byte is held back for the zero that strtod needs.
  const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
  *end = '\0';
  return std::strtod(text, nullptr);
}

}  // namespace

PLXMediaTextTrackStyle::PLXMediaTextTrackStyle(
    float fontScale, std::optional<PLXColor> foregroundColor,
    std::optional<PLXColor> backgroundColor, long edgeType, std::optional<PLXColor> edgeColor,
    long windowType, std::optional<PLXColor> windowColor, float windowRoundedCornerRadius,
    std::optional<std::string> fontFamily, long fontGenericFamily, long fontStyle,
    std::optional<platform::Json> customData)
    : fontScale_(fontScale),
      foregroundColor_(foregroundColor),
      backgroundColor_(backgroundColor),
      edgeType_(edgeType),
      edgeColor_(edgeColor),
      windowType_(windowType),
      windowColor_(windowColor),
      windowRoundedCornerRadius_(windowRoundedCornerRadius),
      fontFamily_(std::move(fontFamily)),
      fontGenericFamily_(fontGenericFamily),
      fontStyle_(fontStyle),
      customData_(std::move(customData)) {}

std::optional<PLXMediaTextTrackStyle> PLXMediaTextTrackStyle::fromJSONObject(
    const platform::Json& json) {
  if (!json.is_object()) return std::nullopt;
  const platform::Json* customData = platform::jsonValueForKey(json, "customData");
  // The constructor takes its arguments by position, with several neighbours of the same type, so
  // their order must follow the declaration exactly; a swap of two colors would still compile.
  return PLXMediaTextTrackStyle(
      static_cast<float>(plx_doubleForKey(json, "fontScale", 1.0)),
      colorForKey(json, "foregroundColor"), colorForKey(json, "backgroundColor"),
      styleEnumForKey(json, "edgeType", kEdgeTypes), colorForKey(json, "edgeColor"),
      styleEnumForKey(json, "windowType", kWindowTypes), colorForKey(json, "windowColor"),
      static_cast<float>(plx_doubleForKey(json, "windowRoundedCornerRadius")),
      plx_stringForKey(json, "fontFamily"),
      styleEnumForKey(json, "fontGenericFamily", kFontGenericFamilies),
      styleEnumForKey(json, "fontStyle", kFontStyles),
      customData ? std::optional<platform::Json>(*customData) : std::nullopt);
}

std::optional<PLXMediaTextTrackStyle> PLXMediaTextTrackStyle::createDefault() {
  return std::nullopt;
}

platform::Json PLXMediaTextTrackStyle::JSONObject() const {
  platform::Json json = platform::Json::object();
  // A scale of 0 or less is not written, and reading such JSON back gives the default 1.0.
  if (fontScale_ > 0) json["fontScale"] = decimalOf(fontScale_);
  setColor(json, "foregroundColor", foregroundColor_);
  setColor(json, "backgroundColor", backgroundColor_);
  setEnum(json, "edgeType", kEdgeTypes, edgeType_);
  setColor(json, "edgeColor", edgeColor_);
  setEnum(json, "windowType", kWindowTypes, windowType_);
  setColor(json, "windowColor", windowColor_);
  // The radius is written only for rounded windows. A radius set on a normal window stays in the
  // object but does not reach the JSON.
  if (windowType_ == kWindowRoundedCorners)
    json["windowRoundedCornerRadius"] = decimalOf(windowRoundedCornerRadius_);
  plx_setStringValue(json, fontFamily_, "fontFamily");
  setEnum(json, "fontGenericFamily", kFontGenericFamilies, fontGenericFamily_);
  setEnum(json, "fontStyle", kFontStyles, fontStyle_);
  if (customData_) json["customData"] = *customData_;
  return json;
}

std::string PLXMediaTextTrackStyle::description() const {
  return platform::format("<%p:%@> %@", static_cast<const void*>(this), "PLXMediaTextTrackStyle",
                          JSONObject());
}
