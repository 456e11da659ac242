/*
 * Builds a path as a list of move, line, curve and close elements, turning arcs and ovals into
 * cubic curves. Each added element also updates current_, the point where the next one begins, and
 * closing returns it to subpathStart_. The two arc methods work out a start angle and a signed
 * sweep, bring the current point to the start of the arc and leave the curves to appendArcCurves.
 * Rounded rectangles are in turn made of arcs to a point.
 */
#include "platform/gfx/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2 * kPi;
// Above this, tangent lines count as parallel.
constexpr float kCollinearTolerance = 1e-6f;
// A sweep this little over a quarter circle still takes one curve.
constexpr float kQuarterTolerance = 1e-4f;

Point pointOnCircle(Point center, float radius, float angle) {
  return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
}

}  // namespace

void Path::moveTo(Point point) {
  elements_.push_back({ElementType::MoveTo, {point}});
  current_ = point;
  subpathStart_ = point;
}

void Path::addLineTo(Point point) {
  if (!current_) return;
  elements_.push_back({ElementType::LineTo, {point}});
  current_ = point;
}

void Path::addCurveTo(Point control1, Point control2, Point end) {
  if (!current_) return;
  elements_.push_back({ElementType::CurveTo, {control1, control2, end}});
  current_ = end;
}

void Path::addArc(Point center, float radius, float startAngle, float endAngle, bool clockwise) {
  // Full turns are added or removed until the sign fits the direction: from 0 to -π/2 with
  // clockwise false, the sweep becomes 3π/2. The clamp then limits it to one full turn, so 0 to 5π
  // draws a single circle.
  float sweep = endAngle - startAngle;
  if (!clockwise) {
    while (sweep < 0) sweep += kTwoPi;
  } else {
    while (sweep > 0) sweep -= kTwoPi;
  }
  sweep = std::clamp(sweep, -kTwoPi, kTwoPi);
  const Point start = pointOnCircle(center, radius, startAngle);
  if (current_) {
    addLineTo(start);
  } else {
    moveTo(start);
  }
  appendArcCurves(center, radius, startAngle, sweep);
}

// The current point must already be at the start of the arc, because the curves begin there. A
// sweep of π gives two pieces and one of 100 degrees also two; a zero sweep still gives one. A
// negative sweep makes step and k negative, which turns the control points the other way.
void Path::appendArcCurves(Point center, float radius, float startAngle, float sweep) {
  // Quarter circles or less per curve keep the cubic approximation within a tiny error.
  const int pieces =
      std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - kQuarterTolerance)));
  const float step = sweep / static_cast<float>(pieces);
  // The length of a control handle as a fraction of the radius; for a quarter circle it is 4/3 ·
  // tan(π/8), about 0.552.
  const float k = 4.0f / 3.0f * std::tan(step / 4);
  float angle = startAngle;
  for (int i = 0; i < pieces; ++i) {
    const float next = angle + step;
    const Point p0 = pointOnCircle(center, radius, angle);
    const Point p3 = pointOnCircle(center, radius, next);
    // The handles lie on the circle's tangents, forwards from p0 and backwards from p3, so
    // neighbouring pieces join smoothly.
    const Point c1{p0.x - k * radius * std::sin(angle), p0.y + k * radius * std::cos(angle)};
    const Point c2{p3.x + k * radius * std::sin(next), p3.y - k * radius * std::cos(next)};
    addCurveTo(c1, c2, p3);
    angle = next;
  }
}

void Path::addArcToPoint(Point p1, Point p2, float radius) {
  if (!current_) return;
  const Point p0 = *current_;
  // Both vectors start at the corner p1: u goes back to the current point, v on to p2.
  const float ux = p0.x - p1.x, uy = p0.y - p1.y;
  const float vx = p2.x - p1.x, vy = p2.y - p1.y;
  const float uLength = std::hypot(ux, uy);
  const float vLength = std::hypot(vx, vy);
  // A zero length would divide by zero in the normalised products below.
  if (radius <= 0 || uLength == 0 || vLength == 0) {
    addLineTo(p1);
    return;
  }
  const float cross = (ux * vy - uy * vx) / (uLength * vLength);
  const float dot = (ux * vx + uy * vy) / (uLength * vLength);
  // The cross product is the sine of the angle at p1. Near 0 the lines run straight on or double
  // back, and no usable tangent circle exists.
  if (std::fabs(cross) < kCollinearTolerance) {
    addLineTo(p1);
    return;
  }
  // The angle at p1 between the two tangent lines.
  const float corner = std::atan2(std::fabs(cross), dot);
  // At a right angle tan(corner / 2) is 1, so the tangent points lie exactly one radius from p1,
  // and the centre 1.414 radii along the bisector.
  const float tangentDistance = radius / std::tan(corner / 2);
  const Point t1{p1.x + ux / uLength * tangentDistance, p1.y + uy / uLength * tangentDistance};
  const Point t2{p1.x + vx / vLength * tangentDistance, p1.y + vy / vLength * tangentDistance};
  const float bisectorX = ux / uLength + vx / vLength;
  const float bisectorY = uy / uLength + vy / vLength;
  const float bisectorLength = std::hypot(bisectorX, bisectorY);
  const float centerDistance = radius / std::sin(corner / 2);
  const Point center{p1.x + bisectorX / bisectorLength * centerDistance,
                     p1.y + bisectorY / bisectorLength * centerDistance};
  const float startAngle = std::atan2(t1.y - center.y, t1.x - center.x);
  float sweep = std::atan2(t2.y - center.y, t2.x - center.x) - startAngle;
  // The difference of two atan2 results can exceed half a turn. Going from 170 to -170 degrees
  // gives -340, which becomes 20, so the short arc is drawn.
  if (sweep > kPi) sweep -= kTwoPi;
  if (sweep < -kPi) sweep += kTwoPi;
  addLineTo(t1);
  appendArcCurves(center, radius, startAngle, sweep);
}

void Path::addRect(const Rect& rect) {
  const Rect r = rect.standardized();
  moveTo({r.minX(), r.minY()});
  addLineTo({r.maxX(), r.minY()});
  addLineTo({r.maxX(), r.maxY()});
  addLineTo({r.minX(), r.maxY()});
  closeSubpath();
}

void Path::addRoundedRect(const Rect& rect, float cornerRadius) {
  const Rect r = rect.standardized();
  // Half the shorter side is the limit at which neighbouring arcs just meet: a 100 by 40 rectangle
  // asked for 30 gets 20.
  const float radius = std::clamp(cornerRadius, 0.0f, std::min(r.width(), r.height()) / 2);
  if (radius == 0) {
    addRect(r);
    return;
  }
  // Starting after the first corner lets each arc call draw the straight side leading to its
  // corner; the last arc ends back at this point.
  moveTo({r.minX() + radius, r.minY()});
  addArcToPoint({r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, radius);
  addArcToPoint({r.maxX(), r.maxY()}, {r.minX(), r.maxY()}, radius);
  addArcToPoint({r.minX(), r.maxY()}, {r.minX(), r.minY()}, radius);
  addArcToPoint({r.minX(), r.minY()}, {r.maxX(), r.minY()}, radius);
  closeSubpath();
}

void Path::addEllipse(const Rect& rect) {
  const Rect r = rect.standardized();
  const float rx = r.width() / 2;
  const float ry = r.height() / 2;
  const float cx = r.midX();
  const float cy = r.midY();
  // The control-point distance of a quarter circle, as a fraction of the radius.
  const float k = 4.0f / 3.0f * (std::numbers::sqrt2_v<float> - 1);
  // Starts at the middle of the maxX edge and passes maxY, minX and minY, one curve per quarter.
  moveTo({r.maxX(), cy});
  addCurveTo({r.maxX(), cy + k * ry}, {cx + k * rx, r.maxY()}, {cx, r.maxY()});
  addCurveTo({cx - k * rx, r.maxY()}, {r.minX(), cy + k * ry}, {r.minX(), cy});
  addCurveTo({r.minX(), cy - k * ry}, {cx - k * rx, r.minY()}, {cx, r.minY()});
  addCurveTo({cx + k * rx, r.minY()}, {r.maxX(), cy - k * ry}, {r.maxX(), cy});
  closeSubpath();
}

void Path::closeSubpath() {
  if (!current_) return;
  elements_.push_back({ElementType::CloseSubpath, {}});
  // The next line or curve can follow without a moveTo, starting from the point where the closed
  // subpath began.
  current_ = subpathStart_;
}

Rect Path::boundingBox() const {
  Rect box = Rect::null();
  for (const Element& element : elements_) {
    // Unused slots of points hold default zeros; counting them would stretch the box to the
    // origin.
    const int count = element.type == ElementType::CurveTo        ? 3
                      : element.type == ElementType::CloseSubpath ? 0
                                                                  : 1;
    for (int i = 0; i < count; ++i) {
      // A zero-size rectangle still extends the union, since unionWith passes over null rectangles
      // and not empty ones.
      box = box.unionWith(Rect{element.points[i], Size{}});
    }
  }
  return box;
}

Path Path::applying(const AffineTransform& transform) const {
  Path result = *this;
  for (Element& element : result.elements_) {
    for (Point& point : element.points) point = transform.apply(point);
  }
  // The current point and subpath start move too, so that the result can be extended or closed in
  // the new coordinates.
  if (result.current_) result.current_ = transform.apply(*result.current_);
  result.subpathStart_ = transform.apply(subpathStart_);
  return result;
}

}  // namespace platform
