// Draws the idle-screen screens' pictures into the app's resource directory, at scales 1 and 2:
//   halcrest_draw_images resources
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/GraphicsContext.h"
#include "ui-toolkit/common/tools/VELImageDrawingTool.h"

using namespace platform;

namespace {

using vel_tools::addRoundedRect;
using vel_tools::Draw;
using vel_tools::Drawing;
using vel_tools::insetRect;

const Color kBlue = Color::rgba(0.298f, 0.553f, 0.976f);
const Color kRed = Color::rgba(225 / 255.0f, 76 / 255.0f, 65 / 255.0f);
const Color kWhite = Color::white(1);
const Color kIcon = Color::white(0.4f);

// Hills under a sun, filling box: the photo that the idle screen shows.
void fillLandscape(GraphicsContext& context, const Rect& box, Color sky, Color hills, Color sun) {
  context.setFillColor(sky);
  context.fillRect(box);
  context.setFillColor(sun);
  const float sunSize = box.size.height * 0.22f;
  context.fillEllipseInRect({box.maxX() - box.size.width * 0.28f,
                             box.minY() + box.size.height * 0.18f, sunSize, sunSize});
  context.setFillColor(hills);
  context.moveTo({box.minX(), box.maxY()});
  context.addLineTo({box.minX(), box.minY() + box.size.height * 0.7f});
  context.addLineTo({box.minX() + box.size.width * 0.35f, box.minY() + box.size.height * 0.35f});
  context.addLineTo({box.minX() + box.size.width * 0.58f, box.minY() + box.size.height * 0.62f});
  context.addLineTo({box.minX() + box.size.width * 0.75f, box.minY() + box.size.height * 0.48f});
  context.addLineTo({box.maxX(), box.minY() + box.size.height * 0.75f});
  context.addLineTo({box.maxX(), box.maxY()});
  context.closePath();
  context.fillPath();
}

// A television on a stand showing a photo.
void drawWelcome(GraphicsContext& context, const Rect& rect) {
  const Rect body{rect.minX(), rect.minY(), rect.size.width, rect.size.height - 12};
  context.setFillColor(Color::white(0.15f));
  addRoundedRect(context, body, 6);
  context.fillPath();
  fillLandscape(context, insetRect(body, 6), Color::rgba(0.78f, 0.87f, 0.98f), kBlue,
                Color::rgba(1, 0.84f, 0.4f));
  context.setFillColor(Color::white(0.3f));
  context.fillRect({rect.midX() - 4, body.maxY(), 8, 7});
  context.fillRect({rect.midX() - 26, rect.maxY() - 5, 52, 5});
}

// Two photos, one behind the other, in light grey outline: no photos yet.
void drawPhotosEmpty(GraphicsContext& context, const Rect& rect) {
  const Color line = Color::white(0.75f);
  const Rect back{rect.minX() + 22, rect.minY() + 2, rect.size.width - 26, rect.size.height - 22};
  context.setStrokeColor(line);
  context.setLineWidth(2);
  addRoundedRect(context, insetRect(back, 1), 4);
  context.strokePath();
  const Rect front{rect.minX() + 2, rect.minY() + 18, rect.size.width - 26, rect.size.height - 20};
  context.setFillColor(kWhite);
  addRoundedRect(context, front, 4);
  context.fillPath();
  addRoundedRect(context, insetRect(front, 1), 4);
  context.strokePath();
  fillLandscape(context, insetRect(front, 8), kWhite, Color::white(0.85f), Color::white(0.85f));
}

void drawGear(GraphicsContext& context, const Rect& rect) {
  context.setFillColor(kIcon);
  vel_tools::fillGear(context, insetRect(rect, 2), 8);
}

// A coloured disc with a white sign: a bar, or a bar and a cross-bar.
Draw signDisc(Color color, bool plus) {
  return [color, plus](GraphicsContext& context, const Rect& rect) {
    context.setFillColor(color);
    context.fillEllipseInRect(insetRect(rect, 2));
    context.setFillColor(kWhite);
    context.fillRect({rect.minX() + 7, rect.midY() - 1, rect.size.width - 14, 2});
    if (plus) context.fillRect({rect.midX() - 1, rect.minY() + 7, 2, rect.size.height - 14});
  };
}

void drawRemove(GraphicsContext& context, const Rect& rect) {
  context.setFillColor(Color::white(0.75f));
  context.fillEllipseInRect(insetRect(rect, 2));
  const Rect cross = insetRect(rect, 7.5f);
  context.setStrokeColor(kWhite);
  context.setLineWidth(2);
  context.moveTo({cross.minX(), cross.minY()});
  context.addLineTo({cross.maxX(), cross.maxY()});
  context.moveTo({cross.maxX(), cross.minY()});
  context.addLineTo({cross.minX(), cross.maxY()});
  context.strokePath();
}

std::vector<Drawing> drawings() {
  return {
      {"halcrest_welcome_image", {180, 120}, drawWelcome},
      {"photos_empty_state", {120, 96}, drawPhotosEmpty},
      {"gear", {24, 24}, drawGear},
      {"add_item", {24, 24}, signDisc(kBlue, true)},
      {"delete_item", {24, 24}, signDisc(kRed, false)},
      {"remove_icon", {24, 24}, drawRemove},
  };
}

}  // namespace

int main(int argc, char** argv) {
  return vel_tools::drawInto(argc, argv, drawings());
}
