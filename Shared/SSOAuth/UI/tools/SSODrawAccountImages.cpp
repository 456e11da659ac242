/*
 * Builds the list of vector drawings for the account pictures, each entry pairing a name and a
 * size with a function that paints it. A painter gets a graphics context and a box and works out
 * its coordinates from that box. The 24-unit icons use fixed offsets, so their proportions hold
 * for that size, while the 60-unit guest scales with the width of its box.
 */
#include "Shared/SSOAuth/UI/tools/SSODrawAccountImages.h"

#include "platform/gfx/Color.h"
#include "platform/gfx/GraphicsContext.h"

using namespace platform;

namespace {

using vel_tools::Draw;
using vel_tools::Drawing;

const Color kBlue = Color::rgba(0.26f, 0.52f, 0.96f);
const Color kDelete = Color::rgba(225 / 255.0f, 76 / 255.0f, 65 / 255.0f);
const Color kDeleteHighlighted = Color::rgba(240 / 255.0f, 150 / 255.0f, 144 / 255.0f);

// A disc with a white bar across it: removes an account from the list.
Draw removeDisc(Color color) {
  return [color](GraphicsContext& context, const Rect& box) {
    context.setFillColor(color);
    context.fillEllipseInRect(vel_tools::insetRect(box, 3));
    context.setFillColor(Color::white(1));
    context.fillRect({box.minX() + 7.5f, box.midY() - 1, box.size.width - 15, 2});
  };
}

void drawAddIcon(GraphicsContext& context, const Rect& box) {
  context.setStrokeColor(kBlue);
  context.setLineWidth(1.5f);
  context.addEllipseInRect(vel_tools::insetRect(box, 3.75f));
  context.strokePath();
  context.setFillColor(kBlue);
  // In a 24 by 24 box each bar is 24 - 15 = 9 long, from 7.5 to 16.5, and 2 thick, from 11 to 13,
  // so the two cross at the centre.
  context.fillRect({box.midX() - 1, box.minY() + 7.5f, 2, box.size.height - 15});
  context.fillRect({box.minX() + 7.5f, box.midY() - 1, box.size.width - 15, 2});
}

// The guest: the default avatar's figure, outlined on a light disc.
void drawGuest(GraphicsContext& context, const Rect& box) {
  context.setFillColor(Color::white(0.92f));
  context.fillEllipseInRect(box);
  const float unit = box.size.width / 60;
  context.saveGState();
  // The shoulder ellipse runs from 39 to 73 on the 60-unit grid, so without this clip it would
  // show below the disc. Restoring the saved state ends the clip.
  context.addEllipseInRect(box);
  context.clip();
  context.setStrokeColor(Color::white(0.6f));
  context.setLineWidth(2 * unit);
  context.addEllipseInRect({box.midX() - 10 * unit, box.minY() + 13 * unit, 20 * unit, 20 * unit});
  context.strokePath();
  context.addEllipseInRect({box.midX() - 20 * unit, box.minY() + 39 * unit, 40 * unit, 34 * unit});
  context.strokePath();
  context.restoreGState();
}

// The maker's mark: a white V on a blue rounded square.
void drawVeltraMark(GraphicsContext& context, const Rect& box) {
  context.setFillColor(kBlue);
  vel_tools::addRoundedRect(context, vel_tools::insetRect(box, 1), 5);
  context.fillPath();
  vel_tools::strokeLine(context,
                        {{box.minX() + 6.5f, box.minY() + 7},
                         {box.midX(), box.maxY() - 6.5f},
                         {box.maxX() - 6.5f, box.minY() + 7}},
                        Color::white(1), 2.5f);
}

}  // namespace

std::vector<Drawing> ssoAccountDrawings() {
  return {
      {"delete", {24, 24}, removeDisc(kDelete)},
      {"delete_highlighted", {24, 24}, removeDisc(kDeleteHighlighted)},
      {"add_icon", {24, 24}, drawAddIcon},
      {"guest", {60, 60}, drawGuest},
      {"veltra", {24, 24}, drawVeltraMark},
  };
}
