// Draws the pictures of the sign-in's resource bundle into a directory, at scales 1 and 2:
//   sso_draw_sign_in_images resources/SSOAuth.bundle
#include <string>
#include <vector>

#include "Shared/SSOAuth/UI/tools/SSODrawAccountImages.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "ui-toolkit/common/tools/VELImageDrawingTool.h"

using namespace platform;

namespace {

using vel_tools::Draw;
using vel_tools::Drawing;

const Color kAvatarBackground = Color::rgba(0.74f, 0.78f, 0.82f);
const Color kAvatarFigure = Color::white(1);
const Color kCheck = Color::rgba(0.26f, 0.52f, 0.96f);
const Color kClose = Color::white(0.33f);
const Color kCloseHighlighted = Color::white(0.6f);

// A head and shoulders on a grey disc.
void drawAvatar(GraphicsContext& context, const Rect& box) {
  context.setFillColor(kAvatarBackground);
  context.fillEllipseInRect(box);
  // The figure is laid out on a grid 60 units wide, so at the listed size one unit is 1 and the
  // head spans 12 to 34 from the top edge.
  const float unit = box.size.width / 60;
  context.setFillColor(kAvatarFigure);
  context.fillEllipseInRect({box.midX() - 11 * unit, box.minY() + 12 * unit, 22 * unit, 22 * unit});
  context.fillEllipseInRect({box.midX() - 21 * unit, box.minY() + 38 * unit, 42 * unit, 34 * unit});
}

void drawCheck(GraphicsContext& context, const Rect& box) {
  context.setStrokeColor(kCheck);
  context.setLineWidth(2.5f);
  // In a 24 by 24 box the stroke runs from (5, 12) down to (10, 18) and up to (20, 6).
  context.moveTo({box.minX() + 5, box.midY()});
  context.addLineTo({box.minX() + 10, box.maxY() - 6});
  context.addLineTo({box.maxX() - 4, box.minY() + 6});
  context.strokePath();
}

void drawCheckEmpty(GraphicsContext& context, const Rect& box) {
  context.setStrokeColor(Color::white(0.78f));
  context.setLineWidth(1.5f);
  context.addEllipseInRect(
      {box.minX() + 3, box.minY() + 3, box.size.width - 6, box.size.height - 6});
  context.strokePath();
}

Draw cross(Color color) {
  // The colour is captured by value because the returned function is called after cross has
  // returned.
  return [color](GraphicsContext& context, const Rect& box) {
    context.setStrokeColor(color);
    context.setLineWidth(2);
    context.moveTo({box.minX() + 6, box.minY() + 6});
    context.addLineTo({box.maxX() - 6, box.maxY() - 6});
    // Moving here starts a second subpath, so the two diagonals are stroked together without a
    // line joining them.
    context.moveTo({box.maxX() - 6, box.minY() + 6});
    context.addLineTo({box.minX() + 6, box.maxY() - 6});
    context.strokePath();
  };
}

std::vector<Drawing> drawings() {
  return {
      {"default_avatar", {60, 60}, drawAvatar},
      {"check", {24, 24}, drawCheck},
      {"check_empty", {24, 24}, drawCheckEmpty},
      {"close", {24, 24}, cross(kClose)},
      {"close_highlighted", {24, 24}, cross(kCloseHighlighted)},
  };
}

}  // namespace

int main(int argc, char** argv) {
  auto all = drawings();
  // The temporary list lives until the loop ends, so its elements can be moved out. Appending them
  // gives the tool one list covering both sets of pictures.
  for (auto& drawing : ssoAccountDrawings()) all.push_back(std::move(drawing));
  // The result of the drawing tool becomes the exit status of the program.
  return vel_tools::drawInto(argc, argv, all);
}
