#pragma once

#include <cstdint>
#include <optional>

#include "platform/gfx/Color.h"
#include "platform/gfx/Size.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"

// Attribute setters for attributed strings; without a range they cover the whole string.

// A paragraph style with the alignment, line break mode and the line height as both minimum
// and maximum.
void loom_setTextAlignment(platform::AttributedString& string, platform::TextAlignment alignment,
                           platform::LineBreakMode lineBreakMode, float lineHeight,
                           std::optional<platform::TextRange> range = std::nullopt);
// These two remove the attribute, then set it when given a value.
void loom_setTextColor(platform::AttributedString& string,
                       const std::optional<platform::Color>& color,
                       std::optional<platform::TextRange> range = std::nullopt);
void loom_setFont(platform::AttributedString& string, const std::optional<platform::Font>& font,
                  std::optional<platform::TextRange> range = std::nullopt);
// The style combined (bitwise or) with the modifier.
void loom_setUnderlineStyle(platform::AttributedString& string, std::int32_t style,
                            std::int32_t modifier,
                            std::optional<platform::TextRange> range = std::nullopt);
void loom_setStrokeWidth(platform::AttributedString& string, float width,
                         std::optional<platform::TextRange> range = std::nullopt);
void loom_setStrokeColor(platform::AttributedString& string,
                         const std::optional<platform::Color>& color,
                         std::optional<platform::TextRange> range = std::nullopt);
void loom_setKern(platform::AttributedString& string, float kern,
                  std::optional<platform::TextRange> range = std::nullopt);

// The size of the string laid out in the constraint on at most numberOfLines lines (0 or
// less: no limit; exactly 1: the whole string on one unwrapped line), rounded up. Zero for none.
platform::Size LMAttributedStringSizeForLines(const platform::AttributedString* string,
                                              platform::Size constraintSize,
                                              std::int32_t numberOfLines);
