#pragma once

#include <vector>

#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"
#include "platform/text/Line.h"
#include "platform/text/TextRange.h"

namespace platform {

// Text laid out in a rectangle by a Framesetter: the lines that fit, from the top down.
//
// As in the mobile platform's text layout, y grows upwards: a line's origin is the left end of
// its baseline, relative to the rectangle's origin at its bottom-left corner, so the first
// line's origin y is the rectangle's height less the line's ascent (and any extra height its
// paragraph asks for). Views whose y axis points down flip the context (translate by the
// height, scale y by -1) before drawing, and flip points the same way for hit tests.
class Frame {
 public:
  // The range the frame was asked to lay out.
  TextRange stringRange() const { return range_; }
  // The characters of the lines that fit.
  TextRange visibleStringRange() const { return visibleRange_; }
  const Rect& rect() const { return rect_; }
  const std::vector<Line>& lines() const { return lines_; }
  const std::vector<Point>& lineOrigins() const { return origins_; }

  // Draws every line at the rectangle's origin plus its own origin, in a y-up user space
  // (see Line::draw).
  void draw(GraphicsContext& context) const;

 private:
  friend class Framesetter;
  Frame(TextRange range, TextRange visibleRange, const Rect& rect, std::vector<Line> lines,
        std::vector<Point> origins)
      : range_(range),
        visibleRange_(visibleRange),
        rect_(rect),
        lines_(std::move(lines)),
        origins_(std::move(origins)) {}

  TextRange range_;
  TextRange visibleRange_;
  Rect rect_;
  std::vector<Line> lines_;
  std::vector<Point> origins_;
};

}  // namespace platform
