#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/FontFace.h"
#include "platform/text/FontMetrics.h"

namespace platform {

// A face of the design at a point size; a value. Its metrics come from the shared text engine
// (TextEngine::shared()), so the same font measures by the fake engine's fixed numbers in unit
// tests and by the installed face elsewhere.
class Font {
 public:
  // The face of the design's name (see fontFaceNamed) at size; none for an unknown name.
  static std::optional<Font> withName(std::string_view name, float size);
  // The system font is the regular face, its bold variant the bold face.
  static Font systemFont(float size);
  static Font boldSystemFont(float size);
  // What layout uses where text has no font attribute: the system font at 12 points.
  static Font defaultFont() { return systemFont(12); }

  FontFace face() const { return face_; }
  float pointSize() const { return pointSize_; }
  // The design's name ("HelveticaNeue-Light") and family ("Helvetica Neue").
  std::string fontName() const;
  std::string familyName() const;
  // The same face at another size.
  Font withSize(float size) const { return Font(face_, size); }

  FontMetrics metrics() const;
  float ascender() const { return metrics().ascender; }
  // Negative.
  float descender() const { return metrics().descender; }
  float leading() const { return metrics().leading; }
  float lineHeight() const { return metrics().lineHeight(); }

  bool operator==(const Font&) const = default;
  // "<fontName> <size>pt".
  std::string description() const;

 private:
  Font(FontFace face, float pointSize) : face_(face), pointSize_(pointSize) {}

  FontFace face_;
  float pointSize_;
};

}  // namespace platform
