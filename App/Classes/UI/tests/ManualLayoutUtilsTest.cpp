/*
 * Runs a table of rectangle placements through one loop. Each row holds a call to a layout helper
 * and the rectangle it must return. Between them the rows fix which helpers round a coordinate and
 * which pass fractions through, a difference that would otherwise show only as blurred or shifted
 * views.
 */
#include "App/Classes/UI/ManualLayoutUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using platform::Rect;
using platform::Size;

namespace {

struct Case {
  std::string name;
  // Holds the call itself, so it runs inside the loop, next to the checks that print the row's
  // name.
  std::function<Rect()> place;
  Rect expected;
};

TEST(ManualLayoutUtilsTest, PlacesBySizeRoundingOnlyWhatItCentresOrSpaces) {
  const Size box{100, 20};
  // The height of 20.4 puts the bottom edge at 30.4, so a helper that works from that edge reveals
  // whether it rounds.
  const Rect r{10, 10, 100, 20.4f};
  const Case cases[] = {
      {"plain",
       [&] { return ManualLayoutUtils::makeRectOfSize(box, 3.5f, 4.25f); },
       {3.5f, 4.25f, 100, 20}},
      // 0.5 rounds away from zero.
      {"centred",
       [&] {
         // x is (101 - 100) / 2 = 0.5, which becomes 1; y is (40 - 20) / 2 = 10.
         return ManualLayoutUtils::makeRectOfSizeCenteredInRect(box, {0, 0, 101, 40});
       },
       {1, 10, 100, 20}},
      {"horizontally centred, y kept",
       [&] {
         // x is (103 - 100) / 2 = 1.5, rounded to 2, while the y of 7.25 was given by the caller
         // and stays as it is.
         return ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(box, {0, 0, 103, 9},
                                                                            7.25f);
       },
       {2, 7.25f, 100, 20}},
      {"vertically centred, x kept",
       [&] {
         // y is 5 + (41 - 20) / 2 = 15.5, rounded to 16; the origin of the reference counts.
         return ManualLayoutUtils::makeRectOfSizeVerticallyCenteredInRect(box, {0, 5, 9, 41}, 1.5f);
       },
       {1.5f, 16, 100, 20}},
      {"larger than the reference: negative offset",
       [&] {
         // Nothing is clamped: 10 + (100 - 140) / 2 and 10 + (20 - 60) / 2 both give -10, so the
         // box overhangs evenly.
         return ManualLayoutUtils::makeRectOfSizeCenteredInRect({140, 60}, {10, 10, 100, 20});
       },
       {-10, -10, 140, 60}},
      {"centred below rounds y",
       [&] {
         // y is 30.4 + 5 = 35.4, rounded to 35. The left-aligned helper further down gets the same
         // sum and keeps the 0.4.
         return ManualLayoutUtils::makeRectOfSizeCenteredBelowRect({50, 10}, r, 5);
       },
       {35, 35, 50, 10}},
      {"centred above rounds y",
       [&] {
         // The box's own height counts as well: 10 - 5 - 10.4 = -5.4, rounded to -5.
         return ManualLayoutUtils::makeRectOfSizeCenteredAboveRect({50, 10.4f}, r, 5);
       },
       {35, -5, 50, 10.4f}},
      {"left aligned below does not round",
       [&] {
         return ManualLayoutUtils::makeRectOfSizeLeftAlignedBelowRect({50, 10}, r, 0, 5);
       },
       {10, 35.4f, 50, 10}},
      {"left aligned above",
       [&] {
         // The first number shifts right from the left edge, 10 + 2 = 12; the second is the gap,
         // 10 - 3 - 10 = -3.
         return ManualLayoutUtils::makeRectOfSizeLeftAlignedAboveRect({50, 10}, r, 2, 3);
       },
       {12, -3, 50, 10}},
      {"right aligned after",
       [&] {
         // x is the right edge plus 4, 110 + 4 = 114. The 7 is the final y and is not added to the
         // reference's 10.
         return ManualLayoutUtils::makeRectOfSizeRightAlignedAfterRect({50, 10}, r, 4, 7);
       },
       {114, 7, 50, 10}},
      {"bottom aligned",
       [&] {
         return ManualLayoutUtils::makeRectOfSizeBottomAlignedInRect({50, 10}, r);
       },
       {10, 20.4f, 50, 10}},
      {"bottom right aligned",
       [&] {
         // x is 110 - 50 = 60 and y is 30.4 - 10 = 20.4, with the fraction kept.
         return ManualLayoutUtils::makeRectOfSizeBottomRightAlignedInRect({50, 10}, r);
       },
       {60, 20.4f, 50, 10}},
  };
  for (const auto& c : cases) {
    const Rect placed = c.place();
    // Origins come out of float sums such as 10 + 20.4 + 5, so they are compared within a few
    // units in the last place. Sizes are handed through unchanged and can be compared exactly.
    EXPECT_FLOAT_EQ(placed.origin.x, c.expected.origin.x) << c.name;
    EXPECT_FLOAT_EQ(placed.origin.y, c.expected.origin.y) << c.name;
    EXPECT_EQ(placed.size, c.expected.size) << c.name;
  }
}

}  // namespace
