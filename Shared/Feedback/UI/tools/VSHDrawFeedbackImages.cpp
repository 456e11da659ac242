// Draws the images of the feedback resources bundle into a directory, at scales 1 and 2:
//   vsh_draw_feedback_images resources/FeedbackResources.bundle
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Path.h"
#include "ui-toolkit/common/tools/VELImageDrawingTool.h"

using namespace platform;

namespace {


// Small enough that the bottom corners stay below the stretched row, in the last five rows.
constexpr float kCornerRadius = 4;

// A white text box with a rounded grey edge and a faint shade along its top; it stretches along
// its middle column and its 26th row.
void textFieldBackground(GraphicsContext& context, const Rect& bounds) {
  const Rect box = bounds.insetBy(0.5f, 0.5f);
  vel_tools::addRoundedRect(context, box, kCornerRadius);
  context.setFillColor(Color::white(1));
  context.fillPath();
  vel_tools::addRoundedRect(context, {box.minX(), box.minY(), box.width(), 6}, kCornerRadius);
  context.setFillColor(Color::white(0, 0.06f));
  context.fillPath();
  vel_tools::addRoundedRect(context, box, kCornerRadius);
  context.setStrokeColor(Color::white(0.6f));
  context.setLineWidth(1);
  context.strokePath();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<vel_tools::Drawing> drawings = {
      {"feedback-text-field-bg", {20, 31}, textFieldBackground},
  };
  return vel_tools::drawInto(argc, argv, drawings);
}
