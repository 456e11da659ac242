/*
 * Supplies the colours, font and drawing routines that controls share. The drawing functions save
 * and restore the context's state around shadow and clip, so neither leaks to the caller.
 */
#include "internal/ControlDrawing.h"

#include <cstdlib>

#include "platform/text/StringDrawing.h"

namespace platform {

Color controlTintColor() {
  return Color::rgba(0, 0.478f, 1);
}

Color controlTrackColor() {
  return Color::white(0.72f);
}

Font pickerFont() {
  return Font::systemFont(20);
}

void drawControlThumb(GraphicsContext& context, const Rect& rect) {
  context.saveGState();
  context.setShadow({0, 2}, 3, Color::black().withAlpha(0.25f));
  context.setFillColor(Color::white(1));
  context.fillEllipseInRect(rect);
  // Ends the shadow before the edge is stroked, or the hairline would cast one too.
  context.restoreGState();
  context.setStrokeColor(Color::black().withAlpha(0.08f));
  context.setLineWidth(0.5f);
  // Inset by half the line width, so the stroke stays inside rect.
  context.addEllipseInRect(rect.insetBy(0.25f, 0.25f));
  context.strokePath();
}

void drawPickerWheels(GraphicsContext& context, const Rect& bounds,
                      const std::vector<PickerWheel>& wheels) {
  context.saveGState();
  context.clipToRect(bounds);
  const float middle = bounds.midY();
  context.setFillColor(Color::white(0.8f));
  // With the middle at 100 the lines start at 84 and 115.5, both inside the 32-high row.
  context.fillRect({bounds.minX(), middle - kPickerRowHeight / 2, bounds.width(), 0.5f});
  context.fillRect({bounds.minX(), middle + kPickerRowHeight / 2 - 0.5f, bounds.width(), 0.5f});

  float total = 0;
  for (const auto& wheel : wheels) total += wheel.weight;
  const Font font = pickerFont();
  float x = bounds.minX();
  for (const auto& wheel : wheels) {
    // Weights 1 and 3 in a width of 200 give 50 and 150.
    const float width = total > 0 ? bounds.width() * wheel.weight / total : 0;
    for (std::size_t i = 0; i < wheel.rows.size(); ++i) {
      if (!wheel.rows[i]) continue;
      // Index 0 is three rows above the selection, index 3 the selection itself.
      const int offset = static_cast<int>(i) - PickerWheel::kRowsEachSide;
      const float top = middle + offset * kPickerRowHeight - font.lineHeight() / 2;
      // Rows fade and grey with their distance from the selection.
      const Color color =
          offset == 0 ? Color::black() : Color::white(0.45f, 1 - 0.22f * std::abs(offset));
      drawInRect(context, *wheel.rows[i], {x + 4, top, width - 8, font.lineHeight()}, font,
                 LineBreakMode::TruncateTail, TextAlignment::Center, color);
    }
    x += width;
  }
  context.restoreGState();
}

}  // namespace platform
