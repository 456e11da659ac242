// Draws the images of the toolkit's dialogs bundle into a directory, at scales 1 and 2:
//   vel_draw_dialog_images resources/VeltraKitDialogs.bundle
#include <cmath>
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

// Dark grey for the icons' strokes. The lighter kFrame is shared by the frame pieces and the
// divider, so the two match.
const Color kIcon = Color::white(0.25f);
const Color kFrame = Color::white(0.8f);
// Components run from 0 to 1. The divisor is a float because 64 / 255 in integers would be 0.
const Color kError = Color::rgba(210 / 255.0f, 64 / 255.0f, 29 / 255.0f);

// Starts a new subpath and draws nothing yet. A following addLineTo continues from the end point
// given here, which is how the shapes below make joined corners.
void line(GraphicsContext& context, Point from, Point to) {
  context.moveTo(from);
  context.addLineTo(to);
}

// Adds a closed outline to the path; the stroking is left to the caller. closePath draws the
// fourth side and joins it to the first corner, which a plain line back would leave as two loose
// ends.
void strokeRect(GraphicsContext& context, const Rect& rect) {
  line(context, {rect.minX(), rect.minY()}, {rect.maxX(), rect.minY()});
  context.addLineTo({rect.maxX(), rect.maxY()});
  context.addLineTo({rect.minX(), rect.maxY()});
  context.closePath();
}

// A full turn from 0 to 2π, added to the path only. The icons stroke it, while the error image
// fills it.
void circle(GraphicsContext& context, Point centre, float radius) {
  context.addArc(centre, radius, 0, static_cast<float>(2 * M_PI), false);
}

// A 24-point icon drawn with 2-point strokes by the given shape.
Drawing icon(const std::string& name, std::function<void(GraphicsContext&)> shape) {
  // The shape is captured by value because the drawing runs after this function has returned. It
  // should only add to the path: colour and width are set before it, and one strokePath after it
  // draws everything. Strokes reach 1 point to either side of the path, so the shapes keep their
  // coordinates between 3 and 21 of the 24 points.
  return {name, {24, 24}, [shape](GraphicsContext& context, const Rect&) {
            context.setStrokeColor(kIcon);
            context.setLineWidth(2);
            shape(context);
            context.strokePath();
          }};
}

Drawing framePiece(const std::string& name, Size size) {
  return {name, size, [](GraphicsContext& context, const Rect& rect) {
            // White covers the whole piece first and the grey strip goes over it; in the other
            // order the strip would vanish. Half a point is one pixel at scale 2.
            context.setFillColor(Color::white(1));
            context.fillRect(rect);
            context.setFillColor(kFrame);
            context.fillRect({rect.minX(), rect.minY(), rect.width(), 0.5f});
          }};
}

// Fills a white triangle. The callers put the tip in the middle of one edge and the other two
// corners at the ends of the opposite edge, so the base spans the whole image. The points are
// captured by value, as the drawing runs later.
Drawing arrow(const std::string& name, Size size, Point tip, Point left, Point right) {
  return {name, size, [tip, left, right](GraphicsContext& context, const Rect&) {
            context.setFillColor(Color::white(1));
            context.moveTo(tip);
            context.addLineTo(left);
            context.addLineTo(right);
            context.closePath();
            context.fillPath();
          }};
}

// Name, size in points and drawing code for each image. The frame's corners are 8 × 8, while its
// sides are 1 point long in the direction in which they run.
std::vector<Drawing> drawings() {
  return {
      icon("icon_add_a_photo",
           [](GraphicsContext& c) {
             strokeRect(c, {3, 7, 18, 13});
             // The rectangle runs from 7 to 20 down, so 13.5 is its middle.
             circle(c, {12, 13.5f}, 3.5f);
           }),
      icon("icon_add_from_library",
           [](GraphicsContext& c) {
             strokeRect(c, {3, 3, 18, 18});
             // Two bars of 10 points that cross at (12, 12), the centre of the square.
             line(c, {12, 7}, {12, 17});
             line(c, {7, 12}, {17, 12});
           }),
      icon("icon_cancel",
           [](GraphicsContext& c) {
             circle(c, {12, 12}, 9);
             // The ends of the cross lie about 5.7 points from the centre, well inside the ring of
             // radius 9.
             line(c, {8, 8}, {16, 16});
             line(c, {16, 8}, {8, 16});
           }),
      icon("icon_copy_link",
           [](GraphicsContext& c) {
             strokeRect(c, {4, 9, 9, 6});
             // The first rectangle ends at 13 and this one starts at 11, so they overlap by 2
             // points and read as joined links.
             strokeRect(c, {11, 9, 9, 6});
           }),
      icon("icon_delete",
           [](GraphicsContext& c) {
             strokeRect(c, {6, 7, 12, 14});
             // The lines at 5 and 3 and the rectangle's top at 7 are 2 points apart, as wide as
             // the stroke, so the three strokes touch without a gap.
             line(c, {4, 5}, {20, 5});
             line(c, {10, 3}, {14, 3});
           }),
      icon("icon_dismiss",
           [](GraphicsContext& c) {
             line(c, {5, 5}, {19, 19});
             line(c, {19, 5}, {5, 19});
           }),
      icon("icon_done",
           [](GraphicsContext& c) {
             line(c, {4, 13}, {9, 18});
             // Continues from (9, 18), which makes the tick one joined stroke. A second call of
             // line would start a separate one.
             c.addLineTo({20, 6});
           }),
      icon("icon_download",
           [](GraphicsContext& c) {
             line(c, {12, 3}, {12, 16});
             // The head runs through (12, 16), the point where the shaft ends.
             line(c, {7, 11}, {12, 16});
             c.addLineTo({17, 11});
             line(c, {4, 20}, {20, 20});
           }),
      icon("icon_edit",
           [](GraphicsContext& c) {
             line(c, {5, 19}, {6, 14});
             c.addLineTo({16, 4});
             c.addLineTo({20, 8});
             c.addLineTo({10, 18});
             // Joins (10, 18) back to the start at (5, 19), which completes the tip.
             c.closePath();
           }),
      icon("icon_email",
           [](GraphicsContext& c) {
             strokeRect(c, {3, 6, 18, 12});
             // The flap starts and ends at the rectangle's top corners, (3, 6) and (21, 6).
             line(c, {3, 6}, {12, 13});
             c.addLineTo({21, 6});
           }),
      icon("icon_tavlin",
           [](GraphicsContext& c) {
             strokeRect(c, {4, 4, 16, 16});
             line(c, {8, 8}, {16, 8});
             line(c, {12, 8}, {12, 17});
           }),
      icon("icon_learn_more",
           [](GraphicsContext& c) {
             circle(c, {12, 12}, 9);
             line(c, {12, 10}, {12, 17});
             // Stops at 8 while the stem starts at 10, which leaves the dot separate.
             line(c, {12, 6}, {12, 8});
           }),
      icon("icon_message",
           [](GraphicsContext& c) {
             strokeRect(c, {3, 4, 18, 12});
             // The tail starts and ends on the rectangle's bottom edge at 4 + 12 = 16, so it needs
             // no closing line.
             line(c, {7, 16}, {7, 21});
             c.addLineTo({12, 16});
           }),
      icon("icon_open_web",
           [](GraphicsContext& c) {
             circle(c, {12, 12}, 9);
             // Both lines are full diameters, from 12 - 9 = 3 to 12 + 9 = 21, and end on the
             // circle.
             line(c, {3, 12}, {21, 12});
             line(c, {12, 3}, {12, 21});
           }),
      icon("icon_print",
           [](GraphicsContext& c) {
             strokeRect(c, {3, 9, 18, 8});
             // Ends at 3 + 6 = 9, on the top edge of the middle rectangle. The lower one starts at
             // 14, inside it, and sticks out to 21.
             strokeRect(c, {7, 3, 10, 6});
             strokeRect(c, {7, 14, 10, 7});
           }),
      icon("icon_report_a_problem",
           [](GraphicsContext& c) {
             line(c, {12, 3}, {21, 20});
             c.addLineTo({3, 20});
             // Closes the triangle before the mark's two lines are added as subpaths of their own.
             c.closePath();
             line(c, {12, 9}, {12, 14});
             line(c, {12, 16}, {12, 18});
           }),
      icon("icon_send_feedback",
           [](GraphicsContext& c) {
             line(c, {3, 11}, {21, 4});
             c.addLineTo({14, 21});
             c.addLineTo({11, 13});
             c.closePath();
           }),
      {"background",
       {1, 1},
       [](GraphicsContext& c, const Rect& rect) {
         c.setFillColor(Color::white(1));
         c.fillRect(rect);
       }},
      {"divider",
       {1, 1},
       [](GraphicsContext& c, const Rect& rect) {
         c.setFillColor(kFrame);
         c.fillRect(rect);
       }},
      {"error",
       {24, 24},
       [](GraphicsContext& c, const Rect&) {
         // The disc has to be filled before the white mark is stroked, or it would cover the mark.
         c.setFillColor(kError);
         circle(c, {12, 12}, 10);
         c.fillPath();
         c.setStrokeColor(Color::white(1));
         c.setLineWidth(2);
         line(c, {12, 6}, {12, 14});
         line(c, {12, 16}, {12, 18});
         c.strokePath();
       }},
      framePiece("corner_top_left", {8, 8}),
      framePiece("top", {1, 8}),
      framePiece("corner_top_right", {8, 8}),
      framePiece("right", {8, 1}),
      framePiece("corner_bottom_right", {8, 8}),
      framePiece("bottom", {1, 8}),
      framePiece("corner_bottom_left", {8, 8}),
      framePiece("left", {8, 1}),
      arrow("arrow_top", {20, 10}, {10, 0}, {0, 10}, {20, 10}),
      arrow("arrow_right", {10, 20}, {10, 10}, {0, 0}, {0, 20}),
      arrow("arrow_bottom", {20, 10}, {10, 10}, {0, 0}, {20, 0}),
      arrow("arrow_left", {10, 20}, {0, 10}, {10, 0}, {10, 20}),
  };
}

}  // namespace

int main(int argc, char** argv) {
  // The value from drawInto becomes the exit status, so a build step can act on it.
  return vel_tools::drawInto(argc, argv, drawings());
}
