/*
 * Checks that two overlays over the same view are equal and hash alike despite different layout
 * blocks, while another view makes them differ.
 */
#include "ui-toolkit/navigation/VELUIOverlay.h"

#include <gtest/gtest.h>

TEST(VELUIOverlayTest, RecordsAreEqualOnlyForTheIdenticalView) {
  const auto view = platform::View::make();
  const VELUIOverlay first{view, [](const auto& f, const auto&) { return f; }};
  const VELUIOverlay second{view, {}};
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.hash(), second.hash());
  const VELUIOverlay other{platform::View::make(), first.layoutBlock()};
  EXPECT_NE(first, other);
}
