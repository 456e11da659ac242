/*
 * Supplies three 24 by 24 list icons as entries of name, size and painter. Nothing is painted when
 * the list is built; the drawing tool gets the painters and calls them with a context and a
 * rectangle. Each painter lays down its disc first and the white sign over it.
 */
#include "idle-screen/UI/tools/HalcrestDrawAccessoryImages.h"

#include "platform/gfx/Color.h"
#include "platform/gfx/GraphicsContext.h"

using namespace platform;

namespace {

using vel_tools::Draw;
using vel_tools::Drawing;
using vel_tools::insetRect;

const Color kBlue = Color::rgba(0.298f, 0.553f, 0.976f);
const Color kRed = Color::rgba(225 / 255.0f, 76 / 255.0f, 65 / 255.0f);
const Color kWhite = Color::white(1);

// A coloured disc with a white sign: a bar, or a bar and a cross-bar.
Draw signDisc(Color color, bool plus) {
  // Colour and flag are captured by value because the painter outlives this call.
  return [color, plus](GraphicsContext& context, const Rect& rect) {
    context.setFillColor(color);
    context.fillEllipseInRect(insetRect(rect, 2));
    context.setFillColor(kWhite);
    // In a 24 point square the bar runs from x 7 to 17 and y 11 to 13, centred on the disc.
    context.fillRect({rect.minX() + 7, rect.midY() - 1, rect.size.width - 14, 2});
    if (plus) context.fillRect({rect.midX() - 1, rect.minY() + 7, 2, rect.size.height - 14});
  };
}

void drawRemove(GraphicsContext& context, const Rect& rect) {
  context.setFillColor(Color::white(0.75f));
  context.fillEllipseInRect(insetRect(rect, 2));
  // In a 24 point square the strokes run between 7.5 and 16.5.
  const Rect cross = insetRect(rect, 7.5f);
  context.setStrokeColor(kWhite);
  context.setLineWidth(2);
  context.moveTo({cross.minX(), cross.minY()});
  context.addLineTo({cross.maxX(), cross.maxY()});
  context.moveTo({cross.maxX(), cross.minY()});
  context.addLineTo({cross.minX(), cross.maxY()});
  context.strokePath();
}

}  // namespace

std::vector<Drawing> halcrestAccessoryDrawings() {
  return {
      {"add_item", {24, 24}, signDisc(kBlue, true)},
      {"delete_item", {24, 24}, signDisc(kRed, false)},
      {"remove_icon", {24, 24}, drawRemove},
  };
}
