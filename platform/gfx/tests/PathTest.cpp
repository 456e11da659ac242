/*
 * Checks the elements, current points and bounding boxes that Path produces for arcs and closed
 * shapes. Every test builds its own paths, so nothing is shared but two helpers: one evaluates a
 * cubic curve element, the other compares points within a tolerance. Tests index elements()
 * directly, which ties them to the order of elements as well as to the geometry.
 */
#include "platform/gfx/Path.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/tests/GfxTestSupport.h"

namespace platform {
namespace {

using gfxtest::kPi;

// Weighs the four points of a cubic curve; at t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8. An
// element holds no start point, so the caller passes the end of the element before it. The element
// must be a CurveTo, as three points are read.
Point bezierPoint(Point p0, const Path::Element& curve, float t) {
  const float u = 1 - t;
  const auto& c = curve.points;
  return {u * u * u * p0.x + 3 * u * u * t * c[0].x + 3 * u * t * t * c[1].x + t * t * t * c[2].x,
          u * u * u * p0.y + 3 * u * u * t * c[0].y + 3 * u * t * t * c[1].y + t * t * t * c[2].y};
}

void expectPathPointNear(Point actual, Point expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << actual.description();
  EXPECT_NEAR(actual.y, expected.y, tolerance) << actual.description();
}

TEST(PathTest, ArcToPointMeetsBothTangentLines) {
  // Up the left edge, then round the top-left corner towards the right.
  Path path;
  path.moveTo({0, 10});
  path.addArcToPoint({0, 0}, {10, 0}, 5);
  const auto& elements = path.elements();
  // Stops the test here on a wrong count, since the lines below index elements 1 and 2.
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(elements[1].type, Path::ElementType::LineTo);
  // At a right-angled corner the tangent points lie one radius from it: 5 along either edge.
  expectPathPointNear(elements[1].points[0], {0, 5});
  ASSERT_EQ(elements[2].type, Path::ElementType::CurveTo);
  expectPathPointNear(elements[2].points[2], {5, 0});
  // The arc bulges towards the corner: its middle lies on the circle around (5, 5).
  const float inset = 5 - 5 * std::cos(kPi / 4);
  // The middle should be near (1.46, 1.46); an arc bent the wrong way would have it near (3.54,
  // 3.54).
  expectPathPointNear(bezierPoint({0, 5}, elements[2], 0.5f), {inset, inset}, 2e-3f);
  expectPathPointNear(*path.currentPoint(), {5, 0});
}

TEST(PathTest, ArcToPointTurningTheOtherWay) {
  // Along the top edge leftwards, then down the left edge.
  Path path;
  path.moveTo({10, 0});
  path.addArcToPoint({0, 0}, {0, 10}, 4);
  expectPathPointNear(path.elements()[1].points[0], {4, 0});
  expectPathPointNear(path.elements()[2].points[2], {0, 4});
  // The circle's centre is (4, 4), which puts the middle at about 1.17 on both axes.
  const float inset = 4 - 4 * std::cos(kPi / 4);
  expectPathPointNear(bezierPoint({4, 0}, path.elements()[2], 0.5f), {inset, inset}, 2e-3f);
}

TEST(PathTest, DegenerateArcToPointAndMissingCurrentPoint) {
  Path collinear;
  collinear.moveTo({0, 0});
  // Three points in line leave no corner to round, so the path runs straight to the first
  // argument, not on to (10, 0).
  collinear.addArcToPoint({5, 0}, {10, 0}, 3);
  ASSERT_EQ(collinear.elements().size(), 2u);
  EXPECT_EQ(collinear.elements()[1], (Path::Element{Path::ElementType::LineTo, {Point{5, 0}}}));

  Path noRadius;
  noRadius.moveTo({0, 10});
  noRadius.addArcToPoint({0, 0}, {10, 0}, 0);
  EXPECT_EQ(noRadius.elements().back().type, Path::ElementType::LineTo);

  // Without a moveTo there is no point to draw from, so these calls add nothing, not even a close.
  Path empty;
  empty.addLineTo({1, 1});
  empty.addArcToPoint({1, 1}, {2, 2}, 1);
  empty.addCurveTo({0, 0}, {1, 1}, {2, 2});
  empty.closeSubpath();
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.currentPoint(), std::nullopt);
  EXPECT_TRUE(empty.boundingBox().isNull());
}

TEST(PathTest, ArcDirectionFollowsTheClockwiseFlag) {
  // Increasing angles from 0 to π/2 pass through positive y.
  Path increasing;
  increasing.addArc({0, 0}, 10, 0, kPi / 2, false);
  expectPathPointNear(increasing.elements().front().points[0], {10, 0});
  expectPathPointNear(*increasing.currentPoint(), {0, 10});
  // The quarter spans 0 to 10 on both axes. Both directions end at the same point, so the bounding
  // box is what tells them apart.
  EXPECT_NEAR(increasing.boundingBox().minY(), 0, 1e-4);
  EXPECT_NEAR(increasing.boundingBox().minX(), 0, 1e-4);

  // The other way round goes three quarters through negative y and x.
  Path decreasing;
  decreasing.addArc({0, 0}, 10, 0, kPi / 2, true);
  expectPathPointNear(*decreasing.currentPoint(), {0, 10});
  EXPECT_LT(decreasing.boundingBox().minY(), -9.9f);
  EXPECT_LT(decreasing.boundingBox().minX(), -9.9f);

  // With a current point, a line leads to the arc's start.
  Path joined;
  joined.moveTo({0, 0});
  joined.addArc({0, 0}, 10, 0, kPi, false);
  // The arc starts at (10, 0), away from the current point (0, 0).
  EXPECT_EQ(joined.elements()[1].type, Path::ElementType::LineTo);
}

TEST(PathTest, ShapesAndCurrentPoint) {
  Path rect;
  // The negative width spans x from 1 to 3, so the outline starts at the minimum corner (1, 4).
  rect.addRect({3, 4, -2, 2});
  ASSERT_EQ(rect.elements().size(), 5u);
  expectPathPointNear(rect.elements()[0].points[0], {1, 4});
  expectPathPointNear(rect.elements()[1].points[0], {3, 4});
  expectPathPointNear(rect.elements()[2].points[0], {3, 6});
  expectPathPointNear(rect.elements()[3].points[0], {1, 6});
  EXPECT_EQ(rect.elements()[4].type, Path::ElementType::CloseSubpath);
  // Closing returns the current point to the subpath's start, not to the last corner (1, 6).
  expectPathPointNear(*rect.currentPoint(), {1, 4});

  Path oval;
  oval.addEllipse({0, 0, 20, 10});
  const Rect box = oval.boundingBox();
  EXPECT_NEAR(box.minX(), 0, 1e-4);
  EXPECT_NEAR(box.maxX(), 20, 1e-4);
  EXPECT_NEAR(box.maxY(), 10, 1e-4);

  // The radius is limited to half the shorter side: a 10-high rect becomes a stadium.
  Path rounded;
  rounded.addRoundedRect({0, 0, 30, 10}, 50);
  EXPECT_NEAR(rounded.boundingBox().minY(), 0, 1e-4);
  expectPathPointNear(rounded.elements()[0].points[0], {5, 0});

  const Path moved = rect.applying(AffineTransform::translation(10, 0));
  expectPathPointNear(moved.elements()[0].points[0], {11, 4});
  // The current point has to move with the elements, or later segments would start from the old
  // place.
  expectPathPointNear(*moved.currentPoint(), {11, 4});
}

}  // namespace
}  // namespace platform
