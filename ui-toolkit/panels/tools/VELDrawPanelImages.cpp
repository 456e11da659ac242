// Draws the images of the toolkit's panel bundle into a directory, at scales 1 and 2:
//   vel_draw_panel_images resources/VeltraKitPanel.bundle
// The images that the panel tints are drawn white, so that the tint alone gives their colour.
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/GraphicsContext.h"
#include "ui-toolkit/common/tools/VELImageDrawingTool.h"

using namespace platform;

namespace {

using vel_tools::Draw;
using vel_tools::Drawing;

const Color kWhite = Color::white(1);

Draw gear(Color color) {
  return [color](GraphicsContext& context, const Rect& rect) {
    context.setFillColor(color);
    vel_tools::fillGear(context, vel_tools::insetRect(rect, 3), 8);
  };
}

void drawChevron(GraphicsContext& context, const Rect& rect) {
  vel_tools::strokeLine(context,
                        {{rect.minX() + 6, rect.midY() - 3},
                         {rect.midX(), rect.midY() + 3},
                         {rect.maxX() - 6, rect.midY() - 3}},
                        kWhite, 2);
}

// A head and shoulders cut out of a disc.
void drawAccountCircle(GraphicsContext& context, const Rect& rect) {
  const Rect disc = vel_tools::insetRect(rect, 2);
  context.setFillColor(kWhite);
  context.fillEllipseInRect(disc);
  const float unit = disc.size.width / 20;
  const Point centre{disc.midX(), disc.midY()};
  vel_tools::clearShape(context, [&](GraphicsContext& c) {
    c.addEllipseInRect({centre.x - 3.5f * unit, centre.y - 6.5f * unit, 7 * unit, 7 * unit});
  });
  vel_tools::clearShape(context, [&](GraphicsContext& c) {
    c.addEllipseInRect({centre.x - 6.5f * unit, centre.y + 2 * unit, 13 * unit, 10 * unit});
  });
  // Keep the rim of the disc whole below the shoulders.
  context.saveGState();
  context.setStrokeColor(kWhite);
  context.setLineWidth(1.5f);
  context.addEllipseInRect(vel_tools::insetRect(disc, 0.75f));
  context.strokePath();
  context.restoreGState();
}

// A groove: a dark line over a faint light one, repeated along the divider.
void drawDivider(GraphicsContext& context, const Rect& rect) {
  context.setFillColor(Color::white(0, 0.35f));
  context.fillRect({rect.minX(), rect.minY(), rect.size.width, 1});
  context.setFillColor(Color::white(1, 0.08f));
  context.fillRect({rect.minX(), rect.minY() + 1, rect.size.width, 1});
}

std::vector<Drawing> drawings() {
  return {
      {"ic_settings_sm_lightalt", {24, 24}, gear(Color::white(0.7f))},
      {"ic_settings_sm_lightreg", {24, 24}, gear(kWhite)},
      {"profile_chevron", {24, 24}, drawChevron},
      {"ic_manage_profiles", {24, 24}, gear(kWhite)},
      {"ic_account_circle", {24, 24}, drawAccountCircle},
      {"divider", {1, 2}, drawDivider},
  };
}

}  // namespace

int main(int argc, char** argv) {
  return vel_tools::drawInto(argc, argv, drawings());
}
