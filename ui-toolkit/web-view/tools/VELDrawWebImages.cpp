// Draws the images of the toolkit's web bundle into a directory, at scales 1 and 2:
//   vel_draw_web_images resources/VeltraKitWeb.bundle
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "ui-toolkit/common/tools/VELImageDrawingTool.h"

using namespace platform;

namespace {

using vel_tools::Draw;
using vel_tools::Drawing;

// White levels: the higher one is the lighter grey, so disabled images look faded beside enabled
// ones.
const Color kEnabled = Color::white(0.33f);
const Color kDisabled = Color::white(0.78f);
constexpr float kLineWidth = 2;

// A chevron pointing left (or right) inside the box.
Draw chevron(bool pointsLeft, Color color) {
  // Captures by value, because the returned function runs after this call has ended. In a 22 wide
  // box the left tip is at x 7 with tails at 14, and the right one is its mirror, 15 and 8.
  return [pointsLeft, color](GraphicsContext& context, const Rect& box) {
    const float tipX = pointsLeft ? box.minX() + 7 : box.maxX() - 7;
    const float tailX = pointsLeft ? box.maxX() - 8 : box.minX() + 8;
    context.setStrokeColor(color);
    context.setLineWidth(kLineWidth);
    context.moveTo({tailX, box.minY() + 4});
    context.addLineTo({tipX, box.midY()});
    context.addLineTo({tailX, box.maxY() - 4});
    context.strokePath();
  };
}

void drawReload(GraphicsContext& context, const Rect& box) {
  const Point center{box.midX(), box.midY()};
  const float radius = 7;
  // An eighth of a turn above the x axis, as y grows downwards: the upper right.
  const float end = -std::numbers::pi_v<float> / 4;
  context.setStrokeColor(kEnabled);
  context.setLineWidth(kLineWidth);
  // Starts 0.5 radians past the end angle and runs round to it, which leaves a gap of that size
  // beside the arrowhead.
  context.addArc(center, radius, end + 0.5f, end + 2 * std::numbers::pi_v<float>, false);
  context.strokePath();
  // The arrowhead at the arc's open end.
  const Point tip{center.x + radius * std::cos(end), center.y + radius * std::sin(end)};
  context.setFillColor(kEnabled);
  // Offsets from the tip, which in a 22 by 22 box lies near (15.95, 6.05).
  context.moveTo({tip.x - 4, tip.y - 3});
  context.addLineTo({tip.x + 3, tip.y - 4});
  context.addLineTo({tip.x + 2, tip.y + 3});
  context.closePath();
  context.fillPath();
}

void drawOverflow(GraphicsContext& context, const Rect& box) {
  context.setFillColor(kEnabled);
  // Dots 4 across with centres 6 apart, so 2 lies between them; in a 22 high box the centres are
  // at 5, 11 and 17.
  for (const float dy : {-6.0f, 0.0f, 6.0f}) {
    context.fillEllipseInRect({box.midX() - 2, box.midY() + dy - 2, 4, 4});
  }
}

void drawClose(GraphicsContext& context, const Rect& box) {
  context.setStrokeColor(kEnabled);
  context.setLineWidth(kLineWidth);
  context.moveTo({box.minX() + 4, box.minY() + 4});
  context.addLineTo({box.maxX() - 4, box.maxY() - 4});
  // A second moveTo starts a separate line, so one stroke draws both diagonals without joining
  // them.
  context.moveTo({box.maxX() - 4, box.minY() + 4});
  context.addLineTo({box.minX() + 4, box.maxY() - 4});
  context.strokePath();
}

// Darkest at the bottom: the shadow sits just above the toolbar.
void drawShadow(GraphicsContext& context, const Rect& box) {
  const int rows = static_cast<int>(box.size.height);
  for (int row = 0; row < rows; ++row) {
    // Runs from 1/rows to 1, never 0, and is squared below so the shadow fades quickly upwards.
    // With 4 rows the opacities are 0.0075, 0.03, 0.0675 and 0.12.
    const float strength = static_cast<float>(row + 1) / static_cast<float>(rows);
    context.setFillColor(Color::white(0, 0.12f * strength * strength));
    context.fillRect({box.minX(), box.minY() + static_cast<float>(row), box.size.width, 1});
  }
}

// The shadow needs only 1 in width because each row is a single colour. Only the chevrons have
// disabled variants; the toolbar passes no disabled image for reload or action.
std::vector<Drawing> drawings() {
  return {
      {"ic_nav_close", {20, 20}, drawClose},
      {"sheet_shadow", {1, 4}, drawShadow},
      {"webview_back", {22, 22}, chevron(true, kEnabled)},
      {"webview_back_disabled", {22, 22}, chevron(true, kDisabled)},
      {"webview_forward", {22, 22}, chevron(false, kEnabled)},
      {"webview_forward_disabled", {22, 22}, chevron(false, kDisabled)},
      {"webview_reload", {22, 22}, drawReload},
      {"ic_overflow_action", {22, 22}, drawOverflow},
  };
}

}  // namespace

// The shared tool handles the arguments, and its result is the exit status.
int main(int argc, char** argv) {
  return vel_tools::drawInto(argc, argv, drawings());
}
