/*
 * Describes caption appearance as a plain value: text, background, edge, window and font settings
 * with getters and setters. A style is built by default, from explicit values or from JSON, then
 * adjusted and turned back into JSON. No setter validates or touches another field, so
 * combinations that don't belong together are kept and are only filtered when the JSON is made.
 */
#pragma once

#include <optional>
#include <string>

#include "SDK/Framework/Classes/PLXColor.h"
#include "platform/core/Json.h"

// How the receiver's player should draw subtitles and captions.
class PLXMediaTextTrackStyle {
 public:
  // Enumerations; kUnknownValue stands for a JSON string that is not in the table.
  static constexpr long kUnknownValue = -1;
  // In this and the next two enumerations, zero means that nothing is set and has no JSON string.
  // The values are stored as long, which lets a field also hold kUnknownValue.
  enum EdgeType : long { kEdgeNone, kEdgeOutline, kEdgeDropShadow, kEdgeRaised, kEdgeDepressed };
  enum WindowType : long { kWindowNone, kWindowNormal, kWindowRoundedCorners };
  enum FontGenericFamily : long {
    kFontFamilyNone,
    kFontFamilySansSerif,
    kFontFamilyMonospacedSansSerif,
    kFontFamilySerif,
    kFontFamilyMonospacedSerif,
    kFontFamilyCasual,
    kFontFamilyCursive,
    kFontFamilySmallCapitals,
  };
  // There is no separate "none" here: zero is the normal style, so an unset style and an
  // explicitly normal one can't be told apart.
  enum FontStyle : long {
    kFontStyleNormal,
    kFontStyleBold,
    kFontStyleItalic,
    kFontStyleBoldItalic
  };

  // Font scale 1.0, everything else 0 or absent.
  PLXMediaTextTrackStyle() = default;
  // Values are stored as given, without range checks.
  PLXMediaTextTrackStyle(float fontScale, std::optional<PLXColor> foregroundColor,
                         std::optional<PLXColor> backgroundColor, long edgeType,
                         std::optional<PLXColor> edgeColor, long windowType,
                         std::optional<PLXColor> windowColor, float windowRoundedCornerRadius,
                         std::optional<std::string> fontFamily, long fontGenericFamily,
                         long fontStyle, std::optional<platform::Json> customData);
  // None unless json is an object.
  static std::optional<PLXMediaTextTrackStyle> fromJSONObject(const platform::Json& json);
  // The user's caption settings; none where the system keeps no caption settings, as here.
  static std::optional<PLXMediaTextTrackStyle> createDefault();

  float fontScale() const { return fontScale_; }
  // Only a scale above 0 appears in the JSON.
  void setFontScale(float scale) { fontScale_ = scale; }
  const std::optional<PLXColor>& foregroundColor() const { return foregroundColor_; }
  void setForegroundColor(std::optional<PLXColor> color) { foregroundColor_ = color; }
  const std::optional<PLXColor>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<PLXColor> color) { backgroundColor_ = color; }
  long edgeType() const { return edgeType_; }
  void setEdgeType(long type) { edgeType_ = type; }
  const std::optional<PLXColor>& edgeColor() const { return edgeColor_; }
  void setEdgeColor(std::optional<PLXColor> color) { edgeColor_ = color; }
  long windowType() const { return windowType_; }
  void setWindowType(long type) { windowType_ = type; }
  const std::optional<PLXColor>& windowColor() const { return windowColor_; }
  void setWindowColor(std::optional<PLXColor> color) { windowColor_ = color; }
  float windowRoundedCornerRadius() const { return windowRoundedCornerRadius_; }
  // Has an effect on the JSON only while the window type is kWindowRoundedCorners.
  void setWindowRoundedCornerRadius(float radius) { windowRoundedCornerRadius_ = radius; }
  const std::optional<std::string>& fontFamily() const { return fontFamily_; }
  void setFontFamily(std::optional<std::string> family) { fontFamily_ = std::move(family); }
  long fontGenericFamily() const { return fontGenericFamily_; }
  void setFontGenericFamily(long family) { fontGenericFamily_ = family; }
  long fontStyle() const { return fontStyle_; }
  void setFontStyle(long style) { fontStyle_ = style; }
  const std::optional<platform::Json>& customData() const { return customData_; }
  void setCustomData(std::optional<platform::Json> data) { customData_ = std::move(data); }

  // Only the keys whose values have a JSON form.
  platform::Json JSONObject() const;

  // Compares every field, including those the JSON leaves out. Two styles with edge types 0 and -1
  // are therefore unequal although both write no "edgeType", and floats must match exactly.
  bool operator==(const PLXMediaTextTrackStyle&) const = default;
  std::string description() const;

 private:
  // The one numeric default that isn't zero; reading JSON without "fontScale" uses the same 1.0,
  // so both ways of building a style agree.
  float fontScale_ = 1.0f;
  // An unset color is different from any actual color: its key is left out of the JSON, and the
  // choice is left to whoever reads it.
  std::optional<PLXColor> foregroundColor_;
  std::optional<PLXColor> backgroundColor_;
  long edgeType_ = kEdgeNone;
  std::optional<PLXColor> edgeColor_;
  long windowType_ = kWindowNone;
  std::optional<PLXColor> windowColor_;
  float windowRoundedCornerRadius_ = 0;
  std::optional<std::string> fontFamily_;
  long fontGenericFamily_ = kFontFamilyNone;
  long fontStyle_ = kFontStyleNormal;
  std::optional<platform::Json> customData_;
};
