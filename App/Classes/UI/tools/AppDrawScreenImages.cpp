/*
 * Supplies small icon drawings, which the app's image tool appends to its own list before it
 * draws. The device and tile pictures scale their shapes from the width of the rect, while the add
 * sign and the panel rows use offsets in points that fit the sizes in the table at the end.
 * Variants in other colours come from functions that return a lambda with the colours bound by
 * value, so one shape serves each pair.
 */
#include "App/Classes/UI/tools/AppDrawScreenImages.h"

#include "platform/gfx/Color.h"
#include "platform/gfx/GraphicsContext.h"

using namespace platform;

namespace {

using vel_tools::addRoundedRect;
using vel_tools::Draw;
using vel_tools::Drawing;
using vel_tools::insetRect;

const Color kBlue = Color::rgba(0.298f, 0.553f, 0.976f);
const Color kWhite = Color::white(1);
const Color kIcon = Color::white(0.4f);

// The streaming device as the set-up screens show it, small: a dark rounded box with a lighter
// inner rim and its blue status light.
void drawDevice(GraphicsContext& context, const Rect& rect) {
  // Lengths are in 44ths of the width, so at the listed size a unit is one point: the box runs
  // from 2 to 42, and the light covers 20 to 24 across and 32 to 36 down.
  const float unit = rect.size.width / 44;
  context.setFillColor(Color::white(0.18f));
  addRoundedRect(context, insetRect(rect, 2 * unit), 9 * unit);
  context.fillPath();
  context.setStrokeColor(Color::white(0.4f));
  context.setLineWidth(unit);
  addRoundedRect(context, insetRect(rect, 5.5f * unit), 6 * unit);
  context.strokePath();
  context.setFillColor(kBlue);
  context.fillEllipseInRect({rect.midX() - 2 * unit, rect.maxY() - 12 * unit, 4 * unit, 4 * unit});
}

// The app's picture of a device showing something: a rounded square with a screen on a stand.
void drawPlixTile(GraphicsContext& context, const Rect& rect, Color tile, Color screen) {
  // Lengths are in 16ths of the width. At 16 points the screen spans 4 to 10 vertically and the
  // stand 11 to 12, with one unit of tile between them.
  const float unit = rect.size.width / 16;
  context.setFillColor(tile);
  addRoundedRect(context, rect, 3.5f * unit);
  context.fillPath();
  context.setFillColor(screen);
  addRoundedRect(context, {rect.minX() + 3.5f * unit, rect.minY() + 4 * unit, 9 * unit, 6 * unit},
                 unit);
  context.fillPath();
  context.fillRect({rect.midX() - 2.5f * unit, rect.minY() + 11 * unit, 5 * unit, unit});
}

Draw plixTile(Color tile, Color screen) {
  return [tile, screen](GraphicsContext& context, const Rect& rect) {
    drawPlixTile(context, rect, tile, screen);
  };
}

Draw addDevice(Color color) {
  return [color](GraphicsContext& context, const Rect& rect) {
    context.setStrokeColor(color);
    context.setLineWidth(2);
    context.addEllipseInRect(insetRect(rect, 2));
    context.strokePath();
    context.setFillColor(color);
    // Taking 16 off the length leaves 8 at either end. At 30 points the bars run from 8 to 22, 5
    // points clear of the ring, whose inner edge is at 3 and 27.
    context.fillRect({rect.midX() - 1, rect.minY() + 8, 2, rect.size.height - 16});
    context.fillRect({rect.minX() + 8, rect.midY() - 1, rect.size.width - 16, 2});
  };
}

// The side panel's rows: a television, an information sign, a framed picture.
void drawDevicesItem(GraphicsContext& context, const Rect& rect) {
  context.setStrokeColor(kIcon);
  context.setLineWidth(2);
  addRoundedRect(context, {rect.minX() + 3, rect.minY() + 5, 18, 12}, 1.5f);
  context.strokePath();
  context.setFillColor(kIcon);
  // The frame's stroke reaches down to 18, so starting at 19 leaves a gap of one point.
  context.fillRect({rect.minX() + 8, rect.minY() + 19, 8, 2});
}

void drawLearnItem(GraphicsContext& context, const Rect& rect) {
  context.setStrokeColor(kIcon);
  context.setLineWidth(2);
  context.addEllipseInRect(insetRect(rect, 3));
  context.strokePath();
  context.setFillColor(kIcon);
  // The stem spans 10.5 to 17.5 and the dot 6.5 to 9, so 1.5 points part them.
  context.fillRect({rect.midX() - 1, rect.minY() + 10.5f, 2, 7});
  context.fillEllipseInRect({rect.midX() - 1.25f, rect.minY() + 6.5f, 2.5f, 2.5f});
}

void drawHalcrestItem(GraphicsContext& context, const Rect& rect) {
  context.setStrokeColor(kIcon);
  context.setLineWidth(2);
  addRoundedRect(context, {rect.minX() + 3, rect.minY() + 4, 18, 16}, 1.5f);
  context.strokePath();
  context.setFillColor(kIcon);
  // Two peaks, at (10.5, 11) and (15.5, 12.5), stand on a base line at 17. The disc drawn last
  // lies above the lower one.
  context.moveTo({rect.minX() + 6, rect.minY() + 17});
  context.addLineTo({rect.minX() + 10.5f, rect.minY() + 11});
  context.addLineTo({rect.minX() + 13.5f, rect.minY() + 14.5f});
  context.addLineTo({rect.minX() + 15.5f, rect.minY() + 12.5f});
  context.addLineTo({rect.minX() + 18, rect.minY() + 17});
  context.closePath();
  context.fillPath();
  context.fillEllipseInRect({rect.minX() + 14, rect.minY() + 7, 3, 3});
}

}  // namespace

std::vector<Drawing> appScreenDrawings() {
  return {
      {"device_list_icon", {44, 44}, drawDevice},
      {"device_list_plix_icon", {16, 16}, plixTile(kBlue, kWhite)},
      {"device_list_plix_icon_inv", {16, 16}, plixTile(kWhite, kBlue)},
      {"device_list_add", {30, 30}, addDevice(kBlue)},
      {"device_list_add_inv", {30, 30}, addDevice(kWhite)},
      {"nav_item_devices", {24, 24}, drawDevicesItem},
      {"nav_item_learn", {24, 24}, drawLearnItem},
      {"nav_item_halcrest", {24, 24}, drawHalcrestItem},
  };
}
