/*
 * Makes fonts by design name or system role, and answers questions about them from the face tables
 * or the shared text engine.
 */
#include "platform/text/Font.h"

#include "platform/core/Format.h"
#include "platform/text/TextEngine.h"

namespace platform {

std::optional<Font> Font::withName(std::string_view name, float size) {
  const std::optional<FontFace> face = fontFaceNamed(name);
  if (!face) return std::nullopt;
  return Font(*face, size);
}

Font Font::systemFont(float size) {
  return Font(FontFace::Regular, size);
}

Font Font::boldSystemFont(float size) {
  return Font(FontFace::Bold, size);
}

std::string Font::fontName() const {
  return std::string(fontNameOfFace(face_));
}

std::string Font::familyName() const {
  return std::string(familyNameOfFace(face_));
}

// Nothing is cached: each call asks the engine, and so does each single-metric accessor built on
// this one.
FontMetrics Font::metrics() const {
  return TextEngine::shared()->metrics(*this);
}

std::string Font::description() const {
  return format("%s %gpt", fontName(), pointSize_);
}

}  // namespace platform
