#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The four faces the design uses. Every font the system asks for is one of them at a size.
enum class FontFace { Regular, Light, Medium, Bold };

// The installed face that stands in for a design face: a family and a weight that fontconfig
// resolves to exactly one file of a font package that install-deps installs (the files are
// pinned by name; a test checks that each resolves to its own file).
struct InstalledFontFace {
  std::string_view family;
  // CSS-style weight (300 light, 400 regular, 500 medium, 700 bold).
  std::int32_t weight = 400;
  std::string_view fileName;
};

// The design's face names ("HelveticaNeue", "Helvetica Neue", "HelveticaNeue-Light",
// "HelveticaNeue-Medium", "HelveticaNeue-Bold"); none for any other name.
std::optional<FontFace> fontFaceNamed(std::string_view name);
// The design's name of a face ("HelveticaNeue" for the regular face).
std::string_view fontNameOfFace(FontFace face);
// "Helvetica Neue" for every face.
std::string_view familyNameOfFace(FontFace face);
InstalledFontFace installedFace(FontFace face);

}  // namespace platform
