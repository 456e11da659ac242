#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"

namespace platform {

// A resolution-independent path of subpaths made of lines and cubic curves (arcs and ovals
// become curves). Lines, curves and arcs-to-point need a current point and are ignored without
// one.
//
// Angles are in radians from the x axis towards the y axis. `clockwise` follows the drawing
// API's y-up convention: false sweeps towards increasing angles, which on a y-down surface turns
// visually clockwise.
class Path {
 public:
  enum class ElementType { MoveTo, LineTo, CurveTo, CloseSubpath };
  struct Element {
    ElementType type;
    // MoveTo and LineTo use points[0]; CurveTo uses two control points and the end point.
    std::array<Point, 3> points;
    bool operator==(const Element&) const = default;
  };

  void moveTo(Point point);
  void addLineTo(Point point);
  void addCurveTo(Point control1, Point control2, Point end);
  // An arc of the circle around center from startAngle to endAngle; a line joins it to the
  // current point, or the arc starts a new subpath when there is none.
  void addArc(Point center, float radius, float startAngle, float endAngle, bool clockwise);
  // A line from the current point towards tangentPoint1, then the arc of the given radius that
  // is tangent to both the lines (current point → tangentPoint1) and (tangentPoint1 →
  // tangentPoint2), ending on the second line. With collinear points or a zero radius, a line
  // to tangentPoint1.
  void addArcToPoint(Point tangentPoint1, Point tangentPoint2, float radius);
  // A closed subpath: (minX, minY), (maxX, minY), (maxX, maxY), (minX, maxY).
  void addRect(const Rect& rect);
  // A closed rectangle with all four corners rounded; the radius is limited to half the
  // shorter side.
  void addRoundedRect(const Rect& rect, float cornerRadius);
  // A closed oval inscribed in the rectangle.
  void addEllipse(const Rect& rect);
  void closeSubpath();

  bool isEmpty() const { return elements_.empty(); }
  std::optional<Point> currentPoint() const { return current_; }
  // The smallest rectangle containing every point of the path, control points included; null
  // for an empty path.
  Rect boundingBox() const;
  const std::vector<Element>& elements() const { return elements_; }
  Path applying(const AffineTransform& transform) const;

  bool operator==(const Path&) const = default;

 private:
  void appendArcCurves(Point center, float radius, float startAngle, float sweep);

  std::vector<Element> elements_;
  std::optional<Point> current_;
  Point subpathStart_;
};

}  // namespace platform
