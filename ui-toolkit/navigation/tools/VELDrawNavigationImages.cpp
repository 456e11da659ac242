// Draws the images of the toolkit's navigation bundle into a directory, at scales 1 and 2:
//   vel_draw_navigation_images resources/VeltraKitUINavigation.bundle
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Gradient.h"
#include "platform/gfx/GraphicsContext.h"
#include "ui-toolkit/common/tools/VELImageDrawingTool.h"

using namespace platform;

namespace {

using vel_tools::Draw;
using vel_tools::Drawing;

const Color kHeaderFill = Color::white(250 / 255.0f);
const Color kButtonText = Color::white(0.4f);

// The header's background is a pattern colour, one tile per header height: flat so that the
// tile edges never show.
Draw headerBackground() {
  return [](GraphicsContext& context, const Rect& rect) {
    context.setFillColor(kHeaderFill);
    context.fillRect(rect);
  };
}

void drawBottomShadow(GraphicsContext& context, const Rect& rect) {
  const Gradient fade({Color::white(0, 0.16f), Color::white(0, 0)});
  context.drawLinearGradient(fade, {rect.midX(), rect.minY()}, {rect.midX(), rect.maxY()});
}

// The floating header: a white card with rounded corners and a soft shadow. The header grows
// its container by the midpoint caps to place this image, so the card reaches a little beyond
// the container; its corners and their shadow stay inside the caps and never stretch.
void drawFloatingHeader(GraphicsContext& context, const Rect& rect) {
  const Rect card = vel_tools::insetRect(rect, 4);
  context.saveGState();
  context.setShadow({0, 1}, 2, Color::white(0, 0.25f));
  context.setFillColor(Color::white(1));
  vel_tools::addRoundedRect(context, card, 2);
  context.fillPath();
  context.restoreGState();
}

void drawBackArrow(GraphicsContext& context, const Rect& rect) {
  vel_tools::strokeLine(context,
                        {{rect.maxX() - 2, rect.minY() + 2},
                         {rect.minX() + 2.5f, rect.midY()},
                         {rect.maxX() - 2, rect.maxY() - 2}},
                        kButtonText, 2.5f);
}

Draw buttonBackground(Color fill, Color border) {
  return [fill, border](GraphicsContext& context, const Rect& rect) {
    context.setFillColor(border);
    vel_tools::addRoundedRect(context, rect, 4);
    context.fillPath();
    context.setFillColor(fill);
    vel_tools::addRoundedRect(context, vel_tools::insetRect(rect, 1), 3);
    context.fillPath();
  };
}

std::vector<Drawing> drawings() {
  return {
      {"navbar_full", {4, 60}, headerBackground()},
      {"navbar_full_landscape", {4, 38}, headerBackground()},
      {"navbar_full_80", {4, 80}, headerBackground()},
      {"navbar_full_landscape_80", {4, 58}, headerBackground()},
      {"navbar_shadow", {4, 4}, drawBottomShadow},
      {"navbar_floating", {21, 21}, drawFloatingHeader},
      {"navbar_back", {13, 22}, drawBackArrow},
      {"navbar_button", {15, 15}, buttonBackground(Color::white(1), Color::white(0.82f))},
      {"navbar_button_highlighted",
       {15, 15},
       buttonBackground(Color::white(0.9f), Color::white(0.75f))},
  };
}

}  // namespace

int main(int argc, char** argv) {
  return vel_tools::drawInto(argc, argv, drawings());
}
