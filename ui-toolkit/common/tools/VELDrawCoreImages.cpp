// Draws the images of the toolkit's core bundle into a directory, at scales 1 and 2:
//   vel_draw_core_images resources/VeltraKitCore.bundle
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

// Channels are fractions of 1; the float divisor keeps the division from truncating to 0.
const Color kAction = Color::rgba(76 / 255.0f, 144 / 255.0f, 249 / 255.0f);
const Color kDestructive = Color::rgba(225 / 255.0f, 76 / 255.0f, 65 / 255.0f);



// The returned closure runs after this call has ended, so it captures both colours by value. The
// border is not stroked: the whole shape is filled in the border colour, then covered by a smaller
// one. On a 9-point-wide button the two 4-point corners leave a single straight column in the
// middle.
Draw buttonDrawing(Color fill, Color border) {
  return [fill, border](GraphicsContext& context, const Rect& rect) {
    context.setFillColor(border);
    vel_tools::addRoundedRect(context, rect, 4);
    context.fillPath();
    context.setFillColor(fill);
    // Insetting by 1 and reducing the radius from 4 to 3 keeps the corners concentric, so the
    // visible ring is one point wide all the way round.
    vel_tools::addRoundedRect(context, vel_tools::insetRect(rect, 1), 3);
    context.fillPath();
  };
}

// The points are fractions of the box, so one shape serves both the checkbox and the bare check
// mark. A box at (4, 4) of 14 × 14 gives (6.1, 11.7), (9.6, 15.2) and (15.9, 6.8).
void strokeCheck(GraphicsContext& context, const Rect& box, Color color, float width) {
  context.setStrokeColor(color);
  context.setLineWidth(width);
  context.moveTo({box.minX() + box.size.width * 0.15f, box.minY() + box.size.height * 0.55f});
  context.addLineTo({box.minX() + box.size.width * 0.4f, box.minY() + box.size.height * 0.8f});
  context.addLineTo({box.minX() + box.size.width * 0.85f, box.minY() + box.size.height * 0.2f});
  context.strokePath();
}

void strokeChevron(GraphicsContext& context, const Rect& box) {
  context.setStrokeColor(Color::white(0.6f));
  context.setLineWidth(2);
  // The 1.5-point margin leaves room for half the line width. In the 8 × 13 box the path runs
  // (1.5, 1.5), (6.5, 6.5), (1.5, 11.5), and even a mitred tip ends near x = 7.9, inside the
  // image.
  context.moveTo({box.minX() + 1.5f, box.minY() + 1.5f});
  context.addLineTo({box.maxX() - 1.5f, box.midY()});
  context.addLineTo({box.minX() + 1.5f, box.maxY() - 1.5f});
  context.strokePath();
}

std::vector<Drawing> drawings() {
  // Takes each channel to 80%, so a red of 225 becomes 180. It needs a colour that has RGBA
  // components, and the source's alpha is not carried over.
  const auto darker = [](Color color) {
    const auto c = *color.rgbaComponents();
    return Color::rgba(c.red * 0.8f, c.green * 0.8f, c.blue * 0.8f);
  };
  return {
      {"checkbox",
       {22, 22},
       [](GraphicsContext& context, const Rect& rect) {
         context.setStrokeColor(Color::white(0.6f));
         context.setLineWidth(1.5f);
         // The 1.5-point stroke is centred on this path, so it covers the band from 0.25 to 1.75
         // points inside the edge.
         vel_tools::addRoundedRect(context, vel_tools::insetRect(rect, 1), 3);
         context.strokePath();
       }},
      {"checkbox_checked",
       {22, 22},
       [](GraphicsContext& context, const Rect& rect) {
         context.setFillColor(kAction);
         // An inset of 0.25 and a radius of 3 + 0.75 match the outer edge of the unchecked box's
         // stroke, so the outline doesn't jump when the state changes.
         vel_tools::addRoundedRect(context, vel_tools::insetRect(rect, 0.25f), 3.75f);
         context.fillPath();
         strokeCheck(context, vel_tools::insetRect(rect, 4), Color::white(1), 2);
       }},
      {"background_tile",
       {8, 8},
       [](GraphicsContext& context, const Rect& rect) {
         context.setFillColor(Color::white(238 / 255.0f));
         context.fillRect(rect);
         context.setFillColor(Color::white(232 / 255.0f));
         // Two dots half a tile apart in both directions form a staggered pattern once the 8 × 8
         // tile repeats.
         context.fillRect({0, 0, 1, 1});
         context.fillRect({4, 4, 1, 1});
       }},
      {"cell_background_selected_dark",
       {3, 3},
       [](GraphicsContext& context, const Rect& rect) {
         context.setFillColor(Color::white(34 / 255.0f));
         context.fillRect(rect);
       }},
      {"cell_divider",
       {1, 1},
       [](GraphicsContext& context, const Rect& rect) {
         context.setFillColor(Color::white(0.85f));
         context.fillRect(rect);
       }},
      {"cell_disclosure_accessory",
       {8, 13},
       [](GraphicsContext& context, const Rect& rect) { strokeChevron(context, rect); }},
      {"checkmark",
       {14, 11},
       [](GraphicsContext& context, const Rect& rect) { strokeCheck(context, rect, kAction, 2); }},
      {"vertical_divider",
       {1, 20},
       [](GraphicsContext& context, const Rect& rect) {
         for (int row = 0; row < 20; ++row) {
           // Measured from the row's centre to the middle of the line, as a fraction of half its
           // height. Row 0 gives 0.95 and an alpha of 0.0075; rows 9 and 10 give 0.05 and 0.1425,
           // so the line fades towards both ends.
           const float distance = std::abs(static_cast<float>(row) + 0.5f - 10) / 10;
           context.setFillColor(Color::white(0, 0.15f * (1 - distance)));
           context.fillRect({rect.minX(), static_cast<float>(row), 1, 1});
         }
       }},
      {"button_blue", {9, 30}, buttonDrawing(kAction, darker(kAction))},
      {"button_blue_highlighted", {9, 30}, buttonDrawing(darker(kAction), darker(kAction))},
      {"button_red", {9, 30}, buttonDrawing(kDestructive, darker(kDestructive))},
      {"button_red_highlighted",
       {9, 30},
       buttonDrawing(darker(kDestructive), darker(kDestructive))},
      {"button_light", {9, 30}, buttonDrawing(Color::white(1), Color::white(0.85f))},
      {"button_light_highlighted",
       {9, 30},
       buttonDrawing(Color::white(224 / 255.0f), Color::white(0.8f))},
      {"button_dark", {9, 30}, buttonDrawing(Color::white(0.2f), Color::white(0.1f))},
      {"button_dark_highlighted", {9, 30}, buttonDrawing(Color::white(0.1f), Color::white(0.05f))},
  };
}

}  // namespace

int main(int argc, char** argv) {
  // The list is built before the command line is checked, but its closures paint only inside
  // drawInto, once per scale.
  return vel_tools::drawInto(argc, argv, drawings());
}
