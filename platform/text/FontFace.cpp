#include "platform/text/FontFace.h"

#include <array>

namespace platform {
namespace {

struct FaceEntry {
  FontFace face;
  std::string_view designName;
  InstalledFontFace installed;
};

// The one table from the design's faces to installed ones (fonts-lato has true light, regular,
// medium and bold faces, so no weight is synthesised or silently replaced by another).
constexpr std::array<FaceEntry, 4> kFaces{{
    {FontFace::Regular, "HelveticaNeue", {"Lato", 400, "Lato-Regular.ttf"}},
    {FontFace::Light, "HelveticaNeue-Light", {"Lato", 300, "Lato-Light.ttf"}},
    {FontFace::Medium, "HelveticaNeue-Medium", {"Lato", 500, "Lato-Medium.ttf"}},
    {FontFace::Bold, "HelveticaNeue-Bold", {"Lato", 700, "Lato-Bold.ttf"}},
}};

constexpr std::string_view kFamilyName = "Helvetica Neue";

const FaceEntry& entry(FontFace face) {
  for (const FaceEntry& candidate : kFaces) {
    if (candidate.face == face) return candidate;
  }
  return kFaces[0];
}

}  // namespace

std::optional<FontFace> fontFaceNamed(std::string_view name) {
  if (name == kFamilyName) return FontFace::Regular;
  for (const FaceEntry& candidate : kFaces) {
    if (candidate.designName == name) return candidate.face;
  }
  return std::nullopt;
}

std::string_view fontNameOfFace(FontFace face) {
  return entry(face).designName;
}

std::string_view familyNameOfFace(FontFace) {
  return kFamilyName;
}

InstalledFontFace installedFace(FontFace face) {
  return entry(face).installed;
}

}  // namespace platform
