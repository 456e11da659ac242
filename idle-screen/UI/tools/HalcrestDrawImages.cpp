// Draws the idle-screen screens' images into the main resource directory, at scales 1 and 2:
//   kb_draw_halcrest_images resources
#include <cmath>
#include <numbers>
#include <vector>

#include "idle-screen/UI/tools/HalcrestDrawAccessoryImages.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/GraphicsContext.h"
#include "ui-toolkit/common/tools/VELImageDrawingTool.h"

using namespace platform;

namespace {

using vel_tools::Drawing;

const Color kBlue = Color::rgba(0.298f, 0.553f, 0.976f);
const Color kLightBlue = Color::rgba(0.78f, 0.86f, 0.99f);
const Color kGrey = Color::white(0.6f);



// A landscape with a sun in the rectangle: what an idle screen shows.
void drawLandscape(GraphicsContext& context, const Rect& picture) {
  context.setFillColor(kLightBlue);
  context.fillRect(picture);
  context.setFillColor(Color::white(1));
  // Both sides of the sun's box come from the picture's height, so it stays a circle whatever the
  // picture's proportions.
  context.fillEllipseInRect({picture.maxX() - picture.size.width * 0.3f,
                             picture.minY() + picture.size.height * 0.15f,
                             picture.size.height * 0.25f, picture.size.height * 0.25f});
  context.setFillColor(kBlue);
  // The mountains are one closed shape from the bottom left to the bottom right corner. The peaks
  // stand at 35% and 75% of the width, with a dip between them at 60%; a smaller share of the
  // height means a higher point, so the left peak is the taller.
  context.moveTo({picture.minX(), picture.maxY()});
  context.addLineTo(
      {picture.minX() + picture.size.width * 0.35f, picture.minY() + picture.size.height * 0.35f});
  context.addLineTo(
      {picture.minX() + picture.size.width * 0.6f, picture.minY() + picture.size.height * 0.7f});
  context.addLineTo(
      {picture.minX() + picture.size.width * 0.75f, picture.minY() + picture.size.height * 0.5f});
  context.addLineTo({picture.maxX(), picture.maxY()});
  context.closePath();
  context.fillPath();
}

// A television on a stand showing a landscape.
void drawWelcome(GraphicsContext& context, const Rect& rect) {
  // For the 200 by 130 image the body is 180 by 108 at (10, 4). It ends at y 112 and leaves 18
  // points below for the stand.
  const Rect body{rect.minX() + 10, rect.minY() + 4, rect.size.width - 20, rect.size.height - 22};
  context.setFillColor(Color::white(0.15f));
  vel_tools::addRoundedRect(context, body, 6);
  context.fillPath();
  drawLandscape(context, vel_tools::insetRect(body, 7));
  context.setFillColor(Color::white(0.3f));
  // The neck spans y 112 to 122 and the foot starts at 130 - 8 = 122, so they meet without a gap.
  // Changing the body's height or the neck's length breaks this unless the other follows.
  context.fillRect({rect.midX() - 6, body.maxY(), 12, 10});
  context.fillRect({rect.midX() - 36, rect.maxY() - 8, 72, 6});
}

// The discover mark: a compass needle in a ring.
void drawDiscover(GraphicsContext& context, const Rect& rect) {
  // The stroke is 2 wide and lies half outside its path, so the inset keeps the ring from being
  // cut off at the image's edge.
  const Rect ring = vel_tools::insetRect(rect, 2);
  context.setStrokeColor(kBlue);
  context.setLineWidth(2);
  context.addEllipseInRect(ring);
  context.strokePath();
  const Point centre{rect.midX(), rect.midY()};
  // For the 24 point image the ring is 20 wide and the reach 6.4, so the tips lie at (18.4, 5.6)
  // and (5.6, 18.4).
  const float reach = ring.size.width * 0.32f;
  context.setFillColor(kBlue);
  context.moveTo({centre.x + reach, centre.y - reach});
  // The two middle corners sit just 2.5 points off the centre on the other diagonal, which makes
  // the needle a thin rhombus.
  context.addLineTo({centre.x + 2.5f, centre.y + 2.5f});
  context.addLineTo({centre.x - reach, centre.y + reach});
  context.addLineTo({centre.x - 2.5f, centre.y - 2.5f});
  context.closePath();
  context.fillPath();
}

// Two photo frames, one behind the other.
void drawPhotosEmptyState(GraphicsContext& context, const Rect& rect) {
  context.setLineWidth(3);
  context.setStrokeColor(kGrey);
  vel_tools::addRoundedRect(
      context, {rect.minX() + 30, rect.minY() + 6, rect.size.width - 42, rect.size.height - 30}, 5);
  context.strokePath();
  // Same size as the frame behind, 98 by 70 in the 140 by 100 image, but moved 20 points left and
  // 16 down.
  const Rect front{rect.minX() + 10, rect.minY() + 22, rect.size.width - 42, rect.size.height - 30};
  // The white fill has to come after the back frame's outline, to cover the part that lies behind
  // this frame.
  context.setFillColor(Color::white(1));
  vel_tools::addRoundedRect(context, front, 5);
  context.fillPath();
  context.setStrokeColor(kGrey);
  // The outline is added again for the stroke, which comes after the fill so that the whole line
  // width stays visible.
  vel_tools::addRoundedRect(context, front, 5);
  context.strokePath();
  context.setFillColor(Color::white(0.85f));
  context.fillRect(vel_tools::insetRect(front, 8));
}

// A blue gear of eight teeth with a white hub.
void drawGear(GraphicsContext& context, const Rect& rect) {
  const Point centre{rect.midX(), rect.midY()};
  // One point is left free at the edge: in the 22 point image the outer radius is 10 and the inner
  // one 7.2.
  const float outer = rect.size.width * 0.5f - 1;
  const float inner = outer * 0.72f;
  constexpr int kTeeth = 8;
  context.setFillColor(kBlue);
  // Teeth and gaps alternate, so the circle has 16 steps of 22.5 degrees. Step 0 runs from 0 to
  // 22.5 degrees at radius 10, step 1 from there to 45 degrees at radius 7.2. The line to each
  // step's start draws the side of a tooth.
  for (int i = 0; i < 2 * kTeeth; ++i) {
    const float radius = i % 2 == 0 ? outer : inner;
    // The index is made a float before the division, which would otherwise drop the fraction.
    const float from = std::numbers::pi_v<float> * static_cast<float>(i) / kTeeth;
    const float to = std::numbers::pi_v<float> * static_cast<float>(i + 1) / kTeeth;
    const Point start{centre.x + radius * std::cos(from), centre.y + radius * std::sin(from)};
    if (i == 0)
      context.moveTo(start);
    else
      context.addLineTo(start);
    context.addLineTo({centre.x + radius * std::cos(to), centre.y + radius * std::sin(to)});
  }
  context.closePath();
  context.fillPath();
  context.setFillColor(Color::white(1));
  // The hub is painted white over the gear, not cut out of it, so it stays white on any
  // background.
  context.fillEllipseInRect(
      {centre.x - outer * 0.3f, centre.y - outer * 0.3f, outer * 0.6f, outer * 0.6f});
}

std::vector<Drawing> drawings() {
  return {
      {"halcrest_welcome_image", {200, 130}, drawWelcome},
      {"nav_item_discover", {24, 24}, drawDiscover},
      {"photos_empty_state", {140, 100}, drawPhotosEmptyState},
      {"gear", {22, 22}, drawGear},
  };
}

}  // namespace

int main(int argc, char** argv) {
  auto all = drawings();
  // The returned list lives until the loop ends, so its entries can be moved out instead of
  // copied.
  for (auto& drawing : halcrestAccessoryDrawings()) all.push_back(std::move(drawing));
  return vel_tools::drawInto(argc, argv, all);
}
