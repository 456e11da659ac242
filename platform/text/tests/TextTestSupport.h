/*
 * Gives text tests fixed font metrics and short builders for fonts, attributes and attributed
 * strings. A fixture derived from FakeEngineTest holds the engine for the length of one test. The
 * builders feed one another: text() calls withFont() or withStyle(), and styleWith() makes the
 * paragraph style that the second form of text() takes.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string_view>

#include "platform/text/AttributedString.h"
#include "platform/text/FakeTextEngine.h"
#include "platform/text/Font.h"
#include "platform/text/TextAttributes.h"
#include "platform/text/TextEngine.h"

namespace platform {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextRange; a failed comparison then prints the range's description.
inline void PrintTo(const TextRange& range, std::ostream* out) {
  *out << range.description();
}

}  // namespace platform

namespace platform::texttest {

// Installs the fake engine for the test: regular 10 pt advances 5, ascends 8, descends 2, has
// 2 of leading and lines 12 tall.
class FakeEngineTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so no test inherits another's engine.
  ScopedTextEngine engine_{std::make_shared<FakeTextEngine>()};
};

inline Font regular(float size = 10) {
  return Font::systemFont(size);
}

inline TextAttributes withFont(const Font& font) {
  return TextAttributes{{std::string(kFontAttributeName), font}};
}

inline TextAttributes withStyle(const Font& font, const ParagraphStyle& style) {
  return TextAttributes{{std::string(kFontAttributeName), font},
                        {std::string(kParagraphStyleAttributeName), style}};
}

inline AttributedString text(std::u16string_view string, const Font& font = regular()) {
  return AttributedString(std::u16string(string), withFont(font));
}

inline AttributedString text(std::u16string_view string, const ParagraphStyle& style,
                             const Font& font = regular()) {
  return AttributedString(std::u16string(string), withStyle(font, style));
}

inline ParagraphStyle styleWith(LineBreakMode mode,
                                TextAlignment alignment = TextAlignment::Natural) {
  ParagraphStyle style;
  style.lineBreakMode = mode;
  style.alignment = alignment;
  return style;
}

}  // namespace platform::texttest
