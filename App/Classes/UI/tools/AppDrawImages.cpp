// Draws the app's own images into the main resource directory, at scales 1 and 2:
//   kb_draw_app_images resources
#include <cmath>
#include <numbers>
#include <vector>

#include "App/Classes/UI/tools/AppDrawScreenImages.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/GraphicsContext.h"
#include "ui-toolkit/common/tools/VELImageDrawingTool.h"

using namespace platform;

namespace {

using vel_tools::Draw;
using vel_tools::Drawing;

const Color kBlue = Color::rgba(0.298f, 0.553f, 0.976f);
const Color kGrey = Color::white(0.6f);

void strokeRing(GraphicsContext& context, const Rect& rect, float width, const Color& color) {
  context.setStrokeColor(color);
  context.setLineWidth(width);
  // A stroke lies half on each side of its path, so the ellipse is inset by half the width to keep
  // the ring inside the rect. At width 5 in a 60-point square the path runs 2.5 points in and the
  // ring's outer edge meets the square's.
  context.addEllipseInRect(vel_tools::insetRect(rect, width * 0.5f));
  context.strokePath();
}

// The spinner's background: a full blue ring.
Draw spinnerBackground(float width) {
  // The width is captured by value because the returned function runs after this call has ended.
  return [width](GraphicsContext& context, const Rect& rect) {
    strokeRing(context, rect, width, kBlue);
  };
}

// The spinner's mask: wedges that fade from opaque to clear round the circle, so that only a
// tail of the ring shows through.
Draw spinnerMask() {
  return [](GraphicsContext& context, const Rect& rect) {
    constexpr int kWedges = 36;
    const Point centre{rect.midX(), rect.midY()};
    const float radius = rect.size.width * 0.5f;
    for (int i = 0; i < kWedges; ++i) {
      const float start = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kWedges;
      const float end = 2 * std::numbers::pi_v<float> * static_cast<float>(i + 1) / kWedges;
      // Counting from i + 1 gives even the first wedge some opacity: alpha climbs from 1/36 to
      // 36/36, one step for every ten degrees. The opaque last wedge then meets the faintest one
      // at angle 0, which gives the tail a sharp head.
      context.setFillColor(Color::white(0, static_cast<float>(i + 1) / kWedges));
      context.moveTo(centre);
      context.addArc(centre, radius, start, end, false);
      context.closePath();
      context.fillPath();
    }
  };
}

Draw checkbox(bool checked) {
  return [checked](GraphicsContext& context, const Rect& rect) {
    // In the 30-point picture the box is 20 points square from (5, 5), so the tick below runs
    // through (9, 15), (13.4, 20) and (21.4, 10).
    const Rect box = vel_tools::insetRect(rect, 5);
    context.setStrokeColor(checked ? kBlue : kGrey);
    context.setLineWidth(2);
    vel_tools::addRoundedRect(context, box, 3);
    context.strokePath();
    if (!checked) return;
    context.setStrokeColor(kBlue);
    context.setLineWidth(2.5f);
    context.moveTo({box.minX() + box.size.width * 0.2f, box.minY() + box.size.height * 0.5f});
    context.addLineTo({box.minX() + box.size.width * 0.42f, box.minY() + box.size.height * 0.75f});
    context.addLineTo({box.minX() + box.size.width * 0.82f, box.minY() + box.size.height * 0.25f});
    context.strokePath();
  };
}

void drawListArrow(GraphicsContext& context, const Rect& rect) {
  context.setStrokeColor(Color::white(0.7f));
  context.setLineWidth(2);
  // The 1.5 margin leaves room for the half of the 2-point stroke that falls outside the path. A
  // 10 by 15 picture gets (1.5, 1.5), (8.5, 7.5) and (1.5, 13.5).
  context.moveTo({rect.minX() + 1.5f, rect.minY() + 1.5f});
  context.addLineTo({rect.maxX() - 1.5f, rect.midY()});
  context.addLineTo({rect.minX() + 1.5f, rect.maxY() - 1.5f});
  context.strokePath();
}

void drawListCheckmark(GraphicsContext& context, const Rect& rect) {
  context.setStrokeColor(kBlue);
  context.setLineWidth(2);
  context.moveTo({rect.minX() + 1, rect.midY()});
  context.addLineTo({rect.minX() + rect.size.width * 0.38f, rect.maxY() - 1.5f});
  context.addLineTo({rect.maxX() - 1, rect.minY() + 1});
  context.strokePath();
}

// A television: a dark frame around a white picture, on a small stand; the frame and the
// stand are `unit` times as thick as the phone's.
Draw tvScreen(float unit) {
  return [unit](GraphicsContext& context, const Rect& rect) {
    // The 14 units left under the body hold the stand: a neck of 8, then a foot of 6. At 172
    // points high and unit 1, the body ends at 158, the neck at 166 and the foot at 172, so a
    // change to one height must be matched in the others.
    const Rect body{rect.minX(), rect.minY(), rect.size.width, rect.size.height - 14 * unit};
    context.setFillColor(Color::white(0.15f));
    vel_tools::addRoundedRect(context, body, 6 * unit);
    context.fillPath();
    context.setFillColor(Color::white(0.97f));
    context.fillRect(vel_tools::insetRect(body, 8 * unit));
    context.setFillColor(Color::white(0.3f));
    context.fillRect({rect.midX() - 30 * unit, rect.maxY() - 6 * unit, 60 * unit, 6 * unit});
    context.fillRect({rect.midX() - 5 * unit, body.maxY(), 10 * unit, 8 * unit});
  };
}

void drawLoadingIndicator(GraphicsContext& context, const Rect& rect) {
  strokeRing(context, rect, 4, Color::white(0.85f));
  context.setStrokeColor(kBlue);
  context.setLineWidth(4);
  // Half the width less 2 is the centre line of the 4-point ring, so the arc covers the grey
  // exactly; 0.6 pi is 108 degrees.
  context.addArc({rect.midX(), rect.midY()}, rect.size.width * 0.5f - 2, 0,
                 std::numbers::pi_v<float> * 0.6f, false);
  context.strokePath();
}

// A phone beside a television, joined by a dotted line.
void drawConnectInstructions(GraphicsContext& context, const Rect& rect) {
  tvScreen(1)(context, {rect.minX() + 90, rect.minY() + 10, 150, 100});
  context.setFillColor(Color::white(0.2f));
  vel_tools::addRoundedRect(context, {rect.minX() + 10, rect.minY() + 30, 44, 80}, 6);
  context.fillPath();
  context.setFillColor(Color::white(0.97f));
  context.fillRect({rect.minX() + 14, rect.minY() + 38, 36, 62});
  context.setFillColor(kBlue);
  // The dots start at 60, 66, 72, 78 and 84; the last ends at 87, between the phone's edge at 54
  // and the television's at 90.
  for (float x = rect.minX() + 60; x < rect.minX() + 86; x += 6)
    context.fillEllipseInRect({x, rect.minY() + 60, 3, 3});
}

void drawPlixIcon(GraphicsContext& context, const Rect& rect) {
  context.setFillColor(kBlue);
  vel_tools::addRoundedRect(context, vel_tools::insetRect(rect, 2), 18);
  context.fillPath();
  context.setFillColor(Color::white(1));
  // At 100 points the white screen spans 24 to 64 vertically and the bar below starts at 70, which
  // leaves 6 points of blue between them.
  const Rect screen = vel_tools::insetRect(rect, 24);
  vel_tools::addRoundedRect(
      context, {screen.minX(), screen.minY(), screen.size.width, screen.size.height - 12}, 4);
  context.fillPath();
  context.fillRect({rect.midX() - 12, screen.maxY() - 6, 24, 4});
}

// A row of a Wi-Fi list: a light frame, a lock and signal bars at the right; the SSID is
// written over it at (18, 22).
void drawWiFiExample(GraphicsContext& context, const Rect& rect) {
  context.setFillColor(Color::white(0.94f));
  context.fillRect(rect);
  context.setFillColor(Color::white(1));
  context.fillRect({rect.minX(), rect.minY() + 10, rect.size.width, rect.size.height - 20});
  context.setFillColor(Color::white(0.8f));
  context.fillRect({rect.minX(), rect.minY() + 10, rect.size.width, 0.5f});
  context.fillRect({rect.minX(), rect.maxY() - 10.5f, rect.size.width, 0.5f});
  // In a picture 280 wide the arcs centre on (250, 39) and reach left to about 239, so a label
  // that starts at 18 and is cut to 220 ends just short of them, at 238.
  const Point centre{rect.maxX() - 30, rect.midY() + 7};
  context.setStrokeColor(Color::white(0.2f));
  context.setLineWidth(2);
  for (const float radius : {4.0f, 9.0f, 14.0f}) {
    // The angles are about -135 to -45 degrees: a quarter turn that opens upwards, as y grows
    // downwards here.
    context.addArc(centre, radius, -2.36f, -0.79f, false);
    context.strokePath();
  }
}

// Each entry gives a name, a size in points and the function that draws it. Several of these
// functions use fixed offsets chosen to fit the size, so changing a size here means checking its
// function too.
std::vector<Drawing> drawings() {
  return {
      {"spinner_large_background", {60, 60}, spinnerBackground(5)},
      {"spinner_large_mask", {60, 60}, spinnerMask()},
      {"spinner_small_background", {20, 20}, spinnerBackground(2.5f)},
      {"spinner_small_mask", {20, 20}, spinnerMask()},
      {"btn_check_on", {30, 30}, checkbox(true)},
      {"btn_check_off", {30, 30}, checkbox(false)},
      {"list_arrow", {10, 15}, drawListArrow},
      {"list_checkmark", {14, 11}, drawListCheckmark},
      {"tv_screen", {280, 172}, tvScreen(1)},
      // The tablet's code is nearly twice the phone's: a larger set with a 16:9 screen.
      {"tv_screen~pad", {480, 298}, tvScreen(2)},
      {"tv_screen_loading_indicator", {40, 40}, drawLoadingIndicator},
      {"connect_instructions", {250, 120}, drawConnectInstructions},
      {"plix_icon_large", {100, 100}, drawPlixIcon},
      {"wifi_example", {280, 64}, drawWiFiExample},
  };
}

}  // namespace

int main(int argc, char** argv) {
  auto all = drawings();
  // The loop keeps the returned temporary alive, so its entries can be moved out. Both lists reach
  // drawInto in one call, and its result becomes the exit status.
  for (auto& drawing : appScreenDrawings()) all.push_back(std::move(drawing));
  return vel_tools::drawInto(argc, argv, all);
}
