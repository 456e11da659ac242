#include "App/Classes/UI/tools/AppDrawScreenImages.h"

#include "platform/gfx/Color.h"
#include "platform/gfx/Gradient.h"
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
const Color kError = Color::rgba(225 / 255.0f, 76 / 255.0f, 65 / 255.0f);

// The streaming device seen from above: a dark puck with a lit rim, a status light and the stub
// of its cable at the top (which shows when the picture turns).
void drawDevice(GraphicsContext& context, const Rect& rect) {
  const float unit = rect.size.width / 80;
  context.setFillColor(Color::white(0.25f));
  addRoundedRect(context, {rect.midX() - 6 * unit, rect.minY(), 12 * unit, 14 * unit}, 2 * unit);
  context.fillPath();
  const Rect puck{rect.minX() + 4 * unit, rect.minY() + 8 * unit, 72 * unit, 72 * unit};
  context.setFillColor(Color::white(0.32f));
  context.fillEllipseInRect(puck);
  context.setFillColor(Color::white(0.16f));
  context.fillEllipseInRect(insetRect(puck, 3 * unit));
  context.setFillColor(Color::white(0.22f));
  context.fillEllipseInRect(insetRect(puck, 20 * unit));
  context.setFillColor(kBlue);
  context.fillEllipseInRect(
      {puck.midX() - 2.5f * unit, puck.maxY() - 13 * unit, 5 * unit, 5 * unit});
}

// A soft oval shadow, darkest in the middle.
void drawShadow(GraphicsContext& context, const Rect& rect) {
  constexpr int kRings = 8;
  for (int ring = 0; ring < kRings; ++ring) {
    const float shrink = static_cast<float>(ring) / kRings;
    context.setFillColor(Color::white(0, 0.05f));
    context.fillEllipseInRect({rect.minX() + rect.size.width * shrink * 0.5f,
                               rect.minY() + rect.size.height * shrink * 0.5f,
                               rect.size.width * (1 - shrink), rect.size.height * (1 - shrink)});
  }
}

// The app's picture of a device showing something: a rounded square with a screen on a stand.
void drawPlixTile(GraphicsContext& context, const Rect& rect, Color tile, Color screen) {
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

// The finished set-up: the device tile with a check mark in a badge at its corner.
void drawPlixFinish(GraphicsContext& context, const Rect& rect) {
  drawPlixTile(context, insetRect(rect, 2), kBlue, kWhite);
  const Rect badge{rect.maxX() - 38, rect.maxY() - 38, 36, 36};
  context.setFillColor(kWhite);
  context.fillEllipseInRect(badge);
  context.setFillColor(kBlue);
  context.fillEllipseInRect(insetRect(badge, 3));
  vel_tools::strokeLine(context,
                        {{badge.minX() + 10, badge.midY()},
                         {badge.minX() + 16, badge.maxY() - 11},
                         {badge.maxX() - 9, badge.minY() + 12}},
                        kWhite, 3.5f);
}

void drawError(GraphicsContext& context, const Rect& rect) {
  context.setFillColor(kError);
  context.fillEllipseInRect(insetRect(rect, 2));
  const float unit = rect.size.width / 64;
  context.setFillColor(kWhite);
  addRoundedRect(context, {rect.midX() - 3 * unit, rect.minY() + 14 * unit, 6 * unit, 24 * unit},
                 3 * unit);
  context.fillPath();
  context.fillEllipseInRect(
      {rect.midX() - 3.5f * unit, rect.minY() + 43 * unit, 7 * unit, 7 * unit});
}

Draw addDevice(Color color) {
  return [color](GraphicsContext& context, const Rect& rect) {
    context.setStrokeColor(color);
    context.setLineWidth(2);
    context.addEllipseInRect(insetRect(rect, 2));
    context.strokePath();
    context.setFillColor(color);
    context.fillRect({rect.midX() - 1, rect.minY() + 8, 2, rect.size.height - 16});
    context.fillRect({rect.minX() + 8, rect.midY() - 1, rect.size.width - 16, 2});
  };
}

void drawSidebarButton(GraphicsContext& context, const Rect& rect) {
  context.setFillColor(kIcon);
  for (const float y : {6.0f, 11.0f, 16.0f}) {
    addRoundedRect(context, {rect.minX() + 3, rect.minY() + y, rect.size.width - 6, 2}, 1);
    context.fillPath();
  }
}

// The side panel's rows: a television, an information sign, a framed picture.
void drawDevicesItem(GraphicsContext& context, const Rect& rect) {
  context.setStrokeColor(kIcon);
  context.setLineWidth(2);
  addRoundedRect(context, {rect.minX() + 3, rect.minY() + 5, 18, 12}, 1.5f);
  context.strokePath();
  context.setFillColor(kIcon);
  context.fillRect({rect.minX() + 8, rect.minY() + 19, 8, 2});
}

void drawLearnItem(GraphicsContext& context, const Rect& rect) {
  context.setStrokeColor(kIcon);
  context.setLineWidth(2);
  context.addEllipseInRect(insetRect(rect, 3));
  context.strokePath();
  context.setFillColor(kIcon);
  context.fillRect({rect.midX() - 1, rect.minY() + 10.5f, 2, 7});
  context.fillEllipseInRect({rect.midX() - 1.25f, rect.minY() + 6.5f, 2.5f, 2.5f});
}

void drawHalcrestItem(GraphicsContext& context, const Rect& rect) {
  context.setStrokeColor(kIcon);
  context.setLineWidth(2);
  addRoundedRect(context, {rect.minX() + 3, rect.minY() + 4, 18, 16}, 1.5f);
  context.strokePath();
  context.setFillColor(kIcon);
  context.moveTo({rect.minX() + 6, rect.minY() + 17});
  context.addLineTo({rect.minX() + 10.5f, rect.minY() + 11});
  context.addLineTo({rect.minX() + 13.5f, rect.minY() + 14.5f});
  context.addLineTo({rect.minX() + 15.5f, rect.minY() + 12.5f});
  context.addLineTo({rect.minX() + 18, rect.minY() + 17});
  context.closePath();
  context.fillPath();
  context.fillEllipseInRect({rect.minX() + 14, rect.minY() + 7, 3, 3});
}

// Fades the page out above the buttons: clear at the top, the page's white at the bottom.
void drawButtonAreaGradient(GraphicsContext& context, const Rect& rect) {
  const Gradient fade({Color::white(1, 0), Color::white(1, 1)});
  context.drawLinearGradient(fade, {rect.midX(), rect.minY()}, {rect.midX(), rect.maxY()});
}

}  // namespace

std::vector<Drawing> appScreenDrawings() {
  return {
      {"kestrelbox_rendered", {80, 80}, drawDevice},
      {"shadow", {100, 16}, drawShadow},
      {"device_list_icon", {44, 44}, drawDevice},
      {"device_list_plix_icon", {16, 16}, plixTile(kBlue, kWhite)},
      {"device_list_plix_icon_inv", {16, 16}, plixTile(kWhite, kBlue)},
      {"device_list_add", {30, 30}, addDevice(kBlue)},
      {"device_list_add_inv", {30, 30}, addDevice(kWhite)},
      {"plix_icon_finish", {100, 100}, drawPlixFinish},
      {"error_icon", {64, 64}, drawError},
      {"header_button_sidebar", {24, 24}, drawSidebarButton},
      {"nav_item_devices", {24, 24}, drawDevicesItem},
      {"nav_item_learn", {24, 24}, drawLearnItem},
      {"nav_item_halcrest", {24, 24}, drawHalcrestItem},
      {"tos_button_top_gradient", {1, 30}, drawButtonAreaGradient},
  };
}
