// Draws the images of the set-up, start and terms screens into the main resource directory, at
// scales 1 and 2:
//   kb_draw_setup_images resources
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Gradient.h"
#include "platform/gfx/GraphicsContext.h"
#include "ui-toolkit/common/tools/VELImageDrawingTool.h"

using namespace platform;

namespace {

using vel_tools::Drawing;

const Color kBlue = Color::rgba(0.298f, 0.553f, 0.976f);
const Color kRed = Color::rgba(0.878f, 0.286f, 0.251f);


// The device seen from above: a rounded dark puck with a light ring and the status light.
void drawDevice(GraphicsContext& context, const Rect& rect) {
  const Rect body{rect.minX() + 10, rect.minY() + 10, rect.size.width - 20, rect.size.height - 20};
  context.setFillColor(Color::white(0.18f));
  vel_tools::addRoundedRect(context, body, 22);
  context.fillPath();
  context.setStrokeColor(Color::white(0.4f));
  context.setLineWidth(2);
  vel_tools::addRoundedRect(
      context, {body.minX() + 6, body.minY() + 6, body.size.width - 12, body.size.height - 12}, 17);
  context.strokePath();
  context.setFillColor(kBlue);
  context.fillEllipseInRect({body.midX() - 4, body.maxY() - 20, 8, 8});
}

// A soft grey ellipse that the device stands on.
void drawShadow(GraphicsContext& context, const Rect& rect) {
  for (int ring = 0; ring < 6; ++ring) {
    const float in = static_cast<float>(ring) * 3;
    context.setFillColor(Color::white(0, 0.05f));
    context.fillEllipseInRect({rect.minX() + in * 2, rect.minY() + in, rect.size.width - in * 4,
                               rect.size.height - in * 2});
  }
}

// A red disc with an exclamation mark.
void drawErrorIcon(GraphicsContext& context, const Rect& rect) {
  context.setFillColor(kRed);
  context.fillEllipseInRect(
      {rect.minX() + 2, rect.minY() + 2, rect.size.width - 4, rect.size.height - 4});
  context.setFillColor(Color::white(1));
  vel_tools::addRoundedRect(context, {rect.midX() - 4, rect.minY() + 16, 8, rect.size.height * 0.45f}, 3);
  context.fillPath();
  context.fillEllipseInRect({rect.midX() - 5, rect.maxY() - 26, 10, 10});
}

// A blue disc with a check mark.
void drawFinishIcon(GraphicsContext& context, const Rect& rect) {
  context.setFillColor(kBlue);
  context.fillEllipseInRect(
      {rect.minX() + 2, rect.minY() + 2, rect.size.width - 4, rect.size.height - 4});
  context.setStrokeColor(Color::white(1));
  context.setLineWidth(8);
  context.moveTo({rect.minX() + rect.size.width * 0.28f, rect.midY()});
  context.addLineTo(
      {rect.minX() + rect.size.width * 0.44f, rect.minY() + rect.size.height * 0.66f});
  context.addLineTo(
      {rect.minX() + rect.size.width * 0.74f, rect.minY() + rect.size.height * 0.34f});
  context.strokePath();
}

// Three bars: the side-panel button.
void drawSidebarButton(GraphicsContext& context, const Rect& rect) {
  context.setFillColor(Color::white(0.3f));
  for (int bar = 0; bar < 3; ++bar)
    context.fillRect(
        {rect.minX() + 6, rect.minY() + 9 + static_cast<float>(bar) * 6, rect.size.width - 12, 2});
}

// White fading in from transparent: laid over the bottom of a page that scrolls on.
void drawButtonTopGradient(GraphicsContext& context, const Rect& rect) {
  const Gradient gradient({Color::white(1, 0), Color::white(1, 1)});
  context.drawLinearGradient(gradient, {rect.midX(), rect.minY()}, {rect.midX(), rect.maxY()});
}

std::vector<Drawing> drawings() {
  return {
      {"kestrelbox_rendered", {120, 120}, drawDevice},
      {"shadow", {140, 30}, drawShadow},
      {"error_icon", {80, 80}, drawErrorIcon},
      {"plix_icon_finish", {100, 100}, drawFinishIcon},
      {"header_button_sidebar", {30, 30}, drawSidebarButton},
      {"tos_button_top_gradient", {20, 24}, drawButtonTopGradient},
  };
}

}  // namespace

int main(int argc, char** argv) {
  return vel_tools::drawInto(argc, argv, drawings());
}
