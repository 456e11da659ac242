/*
 * Checks Rect's geometry on ordinary, negative-sized, empty, null and infinite rectangles.
 * Operations treat a negative size as the same area measured from its minimum corner, while ==
 * compares the stored fields. Null stands for no area at all and stays null through offsets,
 * insets and transforms, whereas an empty rectangle still has a place. The larger tests loop over
 * tables and name the failing input, so another case takes just another row.
 */
#include "platform/gfx/Rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/gfx/tests/GfxTestSupport.h"

namespace platform {
namespace {

TEST(RectTest, StandardisedAccessorsOfNegativeSizes) {
  // The sizes run backwards from the origin: x covers 6 to 10 and y covers 14 to 20.
  const Rect r{10, 20, -4, -6};
  EXPECT_EQ(r.standardized(), (Rect{6, 14, 4, 6}));
  EXPECT_EQ(r.minX(), 6);
  EXPECT_EQ(r.midX(), 8);
  EXPECT_EQ(r.maxX(), 10);
  EXPECT_EQ(r.minY(), 14);
  EXPECT_EQ(r.midY(), 17);
  EXPECT_EQ(r.maxY(), 20);
  EXPECT_EQ(r.width(), 4);
  EXPECT_EQ(r.height(), 6);
  EXPECT_TRUE(r.equalTo(Rect{6, 14, 4, 6}));
  // equalTo() compares the areas covered; == sees different origins and sizes here, and
  // description() prints the fields as stored.
  EXPECT_FALSE(r == (Rect{6, 14, 4, 6}));
  EXPECT_EQ(r.description(), "{{10, 20}, {-4, -6}}");
}

TEST(RectTest, NullAndInfiniteRectangles) {
  const Rect null = Rect::null();
  EXPECT_TRUE(null.isNull());
  EXPECT_TRUE(null.isEmpty());
  EXPECT_FALSE(null.isInfinite());
  // Null has infinite edges but zero width, so its width cannot be derived as maxX minus minX:
  // infinity minus infinity is not a number.
  EXPECT_TRUE(std::isinf(null.minX()));
  EXPECT_TRUE(std::isinf(null.maxY()));
  EXPECT_EQ(null.width(), 0);
  EXPECT_FALSE(null.contains(Point{0, 0}));
  EXPECT_TRUE(null.offsetBy(5, 5).isNull());
  EXPECT_TRUE(null.insetBy(-5, -5).isNull());
  EXPECT_TRUE(null.integral().isNull());
  EXPECT_TRUE(null.applying(AffineTransform::scale(2, 2)).isNull());
  EXPECT_TRUE(null.equalTo(Rect::null()));
  EXPECT_FALSE(Rect::zero().isNull());
  EXPECT_TRUE(Rect::zero().isEmpty());

  const Rect infinite = Rect::infinite();
  EXPECT_TRUE(infinite.isInfinite());
  EXPECT_FALSE(infinite.isEmpty());
  // The infinite rectangle has finite edges, the reverse of null, so testing edges with isinf
  // would confuse the two.
  EXPECT_TRUE(std::isfinite(infinite.maxX()));
  EXPECT_TRUE(infinite.contains(Point{1e30f, -1e30f}));
  EXPECT_TRUE(infinite.insetBy(10, 10).isInfinite());
  EXPECT_TRUE(infinite.offsetBy(10, 10).isInfinite());
  EXPECT_TRUE(infinite.integral().isInfinite());
  EXPECT_TRUE(infinite.unionWith(Rect{1, 2, 3, 4}).isInfinite());
  EXPECT_EQ(infinite.intersection(Rect{1, 2, 3, 4}), (Rect{1, 2, 3, 4}));
}

// One row of the table below. The intersects flag is stated separately because touching rectangles
// have a non-null common part and still do not intersect.
struct PairCase {
  Rect a;
  Rect b;
  Rect unionResult;
  Rect intersection;
  bool intersects;
};

TEST(RectTest, UnionAndIntersectionTable) {
  // Expected areas are written with positive sizes: {1, 2, -3, 4} covers x from -2 to 1, so its
  // union with null is {-2, 2, 3, 4}.
  const PairCase cases[] = {
      // Overlapping.
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {0, 0, 15, 15}, {5, 5, 5, 5}, true},
      // Apart: no common part.
      {{0, 0, 10, 10}, {20, 0, 5, 5}, {0, 0, 25, 10}, Rect::null(), false},
      // Touching edges: a zero-width common part, which does not count as intersecting.
      {{0, 0, 10, 10}, {10, 0, 10, 10}, {0, 0, 20, 10}, {10, 0, 0, 10}, false},
      // Null is neutral for union and absorbing for intersection.
      {{1, 2, 3, 4}, Rect::null(), {1, 2, 3, 4}, Rect::null(), false},
      {Rect::null(), {1, 2, -3, 4}, {-2, 2, 3, 4}, Rect::null(), false},
      // An empty but real rectangle stretches a union by its origin.
      {{10, 10, 10, 10}, {0, 0, 0, 0}, {0, 0, 20, 20}, Rect::null(), false},
      // Negative sizes are standardised first.
      {{10, 10, -10, -10}, {5, 5, 10, 10}, {0, 0, 15, 15}, {5, 5, 5, 5}, true},
      // Containment.
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {0, 0, 10, 10}, {2, 3, 4, 5}, true},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.a.description() + " with " + c.b.description());
    EXPECT_TRUE(c.a.unionWith(c.b).equalTo(c.unionResult)) << c.a.unionWith(c.b).description();
    // Swapping the operands must not change the union.
    EXPECT_TRUE(c.b.unionWith(c.a).equalTo(c.unionResult));
    EXPECT_TRUE(c.a.intersection(c.b).equalTo(c.intersection))
        << c.a.intersection(c.b).description();
    EXPECT_EQ(c.a.intersects(c.b), c.intersects);
    EXPECT_EQ(c.b.intersects(c.a), c.intersects);
  }
}

TEST(RectTest, ContainmentCountsMinimumEdgesOnly) {
  const Rect r{0, 0, 10, 10};
  EXPECT_TRUE(r.contains(Point{0, 0}));
  EXPECT_TRUE(r.contains(Point{9.99f, 9.99f}));
  // Maximum edges are outside, so a point on the edge shared by two neighbouring rectangles
  // belongs to one of them, not both.
  EXPECT_FALSE(r.contains(Point{10, 5}));
  EXPECT_FALSE(r.contains(Point{5, 10}));
  EXPECT_FALSE(r.contains(Point{-0.01f, 5}));
  EXPECT_TRUE(Rect(10, 10, -10, -10).contains(Point{0, 0}));
  // With zero width the minimum and maximum edges coincide, which leaves no point inside.
  EXPECT_FALSE(Rect(0, 0, 0, 10).contains(Point{0, 5}));

  EXPECT_TRUE(r.contains(Rect{0, 0, 10, 10}));
  // Rectangles may touch the maximum edges, unlike points: an empty one at the far corner still
  // counts as contained.
  EXPECT_TRUE(r.contains(Rect{10, 10, 0, 0}));
  EXPECT_FALSE(r.contains(Rect{5, 5, 6, 1}));
  EXPECT_FALSE(r.contains(Rect::null()));
  EXPECT_FALSE(Rect::null().contains(r));
}

TEST(RectTest, InsetOffsetAndIntegral) {
  EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(2, 3), (Rect{2, 3, 6, 4}));
  EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(-2, -3), (Rect{-2, -3, 14, 16}));
  EXPECT_EQ(Rect(10, 10, -10, -10).insetBy(1, 1), (Rect{1, 1, 8, 8}));
  // Taking exactly half from both sides leaves an empty rectangle at the centre. Going further, as
  // 10 - 2 * 6 = -2 below, gives null, even when only one axis runs out.
  EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(5, 5), (Rect{5, 5, 0, 0}));
  EXPECT_TRUE(Rect(0, 0, 10, 10).insetBy(6, 1).isNull());
  EXPECT_TRUE(Rect(0, 0, 10, 10).insetBy(1, 6).isNull());

  // Edge insets are plain arithmetic and may leave a negative size.
  EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(EdgeInsets{1, 2, 3, 4}), (Rect{2, 1, 4, 6}));
  // The insets are given as top, left, bottom, right, so the width is 4 - 3 - 3 = -2 and x moves
  // to 3.
  EXPECT_EQ(Rect(0, 0, 4, 4).insetBy(EdgeInsets{0, 3, 0, 3}), (Rect{3, 0, -2, 4}));

  // The result comes out standardised: x starts at -2, and -2 + 10 = 8.
  EXPECT_EQ(Rect(1, 2, -3, 4).offsetBy(10, 20), (Rect{8, 22, 3, 4}));

  // Pairs of input and result. Minimum edges round down and maximum edges up: 0.5 + 1.2 = 1.7
  // becomes 2, and an empty rectangle at 0.3 grows to a full unit.
  const std::pair<Rect, Rect> integralCases[] = {
      {{0.5f, 0.5f, 1.2f, 1.2f}, {0, 0, 2, 2}},
      {{-0.5f, -1.5f, 1, 1}, {-1, -2, 2, 2}},
      {{1, 2, 3, 4}, {1, 2, 3, 4}},
      {{3.7f, 1, -1.4f, 1}, {2, 1, 2, 1}},
      {{0.3f, 0.3f, 0, 0}, {0, 0, 1, 1}},
  };
  for (const auto& [input, expected] : integralCases) {
    EXPECT_EQ(input.integral(), expected) << input.description();
  }
}

TEST(RectTest, DivideFromEachEdge) {
  const Rect r{10, 20, 30, 40};
  // The slice is cut from the named edge and the remainder is what is left: 5 from MaxX starts at
  // 10 + 30 - 5 = 35.
  struct Case {
    RectEdge edge;
    float amount;
    Rect slice;
    Rect remainder;
  };
  const Case cases[] = {
      {RectEdge::MinX, 5, {10, 20, 5, 40}, {15, 20, 25, 40}},
      {RectEdge::MaxX, 5, {35, 20, 5, 40}, {10, 20, 25, 40}},
      {RectEdge::MinY, 5, {10, 20, 30, 5}, {10, 25, 30, 35}},
      {RectEdge::MaxY, 5, {10, 55, 30, 5}, {10, 20, 30, 35}},
      // Amounts are clamped to the rectangle.
      {RectEdge::MinX, 100, {10, 20, 30, 40}, {40, 20, 0, 40}},
      {RectEdge::MaxY, -5, {10, 60, 30, 0}, {10, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    const auto [slice, remainder] = r.divided(c.amount, c.edge);
    EXPECT_EQ(slice, c.slice) << static_cast<int>(c.edge) << " " << c.amount;
    EXPECT_EQ(remainder, c.remainder) << static_cast<int>(c.edge) << " " << c.amount;
  }
  // The negative size covers the same area as r, so the cut starts at x = 10, not at the stored
  // origin 40.
  EXPECT_EQ(Rect(40, 60, -30, -40).divided(5, RectEdge::MinX).first, (Rect{10, 20, 5, 40}));
  const auto [nullSlice, nullRemainder] = Rect::null().divided(5, RectEdge::MinX);
  EXPECT_TRUE(nullSlice.isNull());
  EXPECT_TRUE(nullRemainder.isNull());
}

TEST(RectTest, ApplyingTransformGivesTheBoundingBox) {
  const Rect r{0, 0, 10, 20};
  // A quarter turn takes (x, y) to (-y, x), so the corner (10, 20) lands on (-20, 10).
  const Rect rotated = r.applying(AffineTransform::rotation(std::numbers::pi_v<float> / 2));
  EXPECT_NEAR(rotated.minX(), -20, 1e-4);
  EXPECT_NEAR(rotated.maxX(), 0, 1e-4);
  EXPECT_NEAR(rotated.minY(), 0, 1e-4);
  EXPECT_NEAR(rotated.maxY(), 10, 1e-4);
  // The scale acts before the translation: y from 0 to 20 becomes 0 to -20, then 2 to -18. The
  // flip must still give a positive height.
  EXPECT_EQ(r.applying(AffineTransform::translation(1, 2).scaledBy(2, -1)), (Rect{1, -18, 20, 20}));
}

}  // namespace
}  // namespace platform
