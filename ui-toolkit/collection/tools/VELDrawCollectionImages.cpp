// Draws the images of the toolkit's collection bundle into a directory, at scales 1 and 2:
//   vel_draw_collection_images resources/VeltraKitCollections.bundle
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/GraphicsContext.h"
#include "ui-toolkit/common/tools/VELImageDrawingTool.h"

using namespace platform;

namespace {

using vel_tools::Drawing;

const Color kDestructive = Color::rgba(225 / 255.0f, 76 / 255.0f, 65 / 255.0f);

// A waste bin: lid with handle, and a body with three slots.
void drawDeleteButton(GraphicsContext& context, const Rect& rect) {
  context.setFillColor(kDestructive);
  context.fillRect({rect.midX() - 3, rect.minY() + 2, 6, 2});
  context.fillRect({rect.minX() + 3, rect.minY() + 4, rect.size.width - 6, 2.5f});
  vel_tools::addRoundedRect(
      context, {rect.minX() + 5, rect.minY() + 8, rect.size.width - 10, rect.size.height - 10},
      1.5f);
  context.fillPath();
  for (const float x : {rect.midX() - 4, rect.midX() - 0.75f, rect.midX() + 2.5f}) {
    vel_tools::clearShape(context, [&](GraphicsContext& c) {
      c.addRect({x, rect.minY() + 11, 1.5f, rect.size.height - 16});
    });
  }
}

std::vector<Drawing> drawings() {
  return {{"cell_delete", {24, 24}, drawDeleteButton}};
}

}  // namespace

int main(int argc, char** argv) {
  return vel_tools::drawInto(argc, argv, drawings());
}
