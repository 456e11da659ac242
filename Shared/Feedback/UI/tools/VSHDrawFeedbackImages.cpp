// Draws the feedback screens' images into the feedback resources (the main resource directory
// while the app carries no separate feedback bundle), at scales 1 and 2:
//   vsh_draw_feedback_images resources
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Gradient.h"
#include "platform/gfx/GraphicsContext.h"
#include "ui-toolkit/common/tools/VELImageDrawingTool.h"

using namespace platform;

namespace {

using vel_tools::Drawing;

// The crash report's text box: a white field with a grey rim and a faint inner shadow along the
// top. The screen stretches the middle column and row 25, which lie clear of the rounded corners
// and the shadow.
void drawTextFieldBackground(GraphicsContext& context, const Rect& rect) {
  context.setFillColor(Color::white(0.7f));
  vel_tools::addRoundedRect(context, rect, 4);
  context.fillPath();
  const Rect field = vel_tools::insetRect(rect, 1);
  context.saveGState();
  vel_tools::addRoundedRect(context, field, 3);
  context.clip();
  context.setFillColor(Color::white(1));
  context.fillRect(field);
  const Gradient shade({Color::white(0, 0.12f), Color::white(0, 0)});
  context.drawLinearGradient(shade, {field.midX(), field.minY()}, {field.midX(), field.minY() + 4});
  context.restoreGState();
}

std::vector<Drawing> drawings() {
  return {{"feedback-text-field-bg", {21, 31}, drawTextFieldBackground}};
}

}  // namespace

int main(int argc, char** argv) {
  return vel_tools::drawInto(argc, argv, drawings());
}
