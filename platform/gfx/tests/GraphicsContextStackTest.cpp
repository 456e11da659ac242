/*
 * Exercises the stack of current contexts: nested image contexts, contexts pushed by a caller, and
 * the image drawing that goes to whichever is on top. The stack and the main screen scale are
 * shared by the tests, so each one has to end what it began and restore what it set.
 */
#include "platform/gfx/GraphicsContextStack.h"

#include <gtest/gtest.h>

#include "platform/gfx/Image.h"
#include "platform/gfx/tests/GfxTestSupport.h"

namespace platform {
namespace {

using gfxtest::kRed;

TEST(GraphicsContextStackTest, ImageContextsNestAndEnd) {
  EXPECT_EQ(GraphicsContextStack::currentContext(), nullptr);
  EXPECT_EQ(GraphicsContextStack::imageFromCurrentImageContext(), nullptr);
  GraphicsContextStack::beginImageContext({10, 4}, false, 2);
  // Kept to show that ending the inner context brings back this very object, not an equal one.
  const auto outer = GraphicsContextStack::currentContext();
  ASSERT_NE(outer, nullptr);
  GraphicsContextStack::beginImageContext({1, 1}, true, 1);
  EXPECT_NE(GraphicsContextStack::currentContext(), outer);
  GraphicsContextStack::endImageContext();
  EXPECT_EQ(GraphicsContextStack::currentContext(), outer);

  // Drawn without naming a context, so it lands in the outer one. One point is two pixels there:
  // (1, 1) is the last pixel covered and (2, 2) is beyond it.
  gfxtest::imageOfPixels(1, 1, {kRed})->drawInRect(Rect{0, 0, 1, 1});
  const auto image = GraphicsContextStack::imageFromCurrentImageContext();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), (Size{10, 4}));
  EXPECT_EQ(image->scale(), 2);
  EXPECT_EQ(image->pixelAt(1, 1), kRed);
  EXPECT_EQ(image->pixelAt(2, 2), gfxtest::kClear);
  GraphicsContextStack::endImageContext();
  EXPECT_EQ(GraphicsContextStack::currentContext(), nullptr);
  // Ending with nothing begun does nothing.
  GraphicsContextStack::endImageContext();
}

TEST(GraphicsContextStackTest, ScaleZeroMeansTheMainScreen) {
  GraphicsContextStack::setMainScreenScale(3);
  GraphicsContextStack::beginImageContext({2, 1}, false, 0);
  // Two points at the screen scale of 3 make 6 pixels.
  EXPECT_EQ(GraphicsContextStack::imageFromCurrentImageContext()->pixelWidth(), 6);
  GraphicsContextStack::endImageContext();
  GraphicsContextStack::setMainScreenScale(1);
}

TEST(GraphicsContextStackTest, EmptySizeTakesItsEndWithoutAContext) {
  GraphicsContextStack::beginImageContext({4, 4}, false, 1);
  const auto outer = GraphicsContextStack::currentContext();
  // An empty size has no bitmap, but the begin still takes a place on the stack. The current
  // context is then null instead of the outer one, and the matching end removes just that place.
  GraphicsContextStack::beginImageContext({0, 4}, false, 1);
  EXPECT_EQ(GraphicsContextStack::currentContext(), nullptr);
  EXPECT_EQ(GraphicsContextStack::imageFromCurrentImageContext(), nullptr);
  // With no current context this has to pass without effect or crash.
  gfxtest::imageOfPixels(1, 1, {kRed})->drawAtPoint(Point{0, 0});
  GraphicsContextStack::endImageContext();
  EXPECT_EQ(GraphicsContextStack::currentContext(), outer);
  GraphicsContextStack::endImageContext();
}

TEST(GraphicsContextStackTest, PushedContextsAreNotEndedAsImageContexts) {
  const auto view = gfxtest::canvas(2, 2);
  GraphicsContextStack::pushContext(view);
  // The top entry was pushed, not begun, so this end must leave it; only popContext removes it.
  GraphicsContextStack::endImageContext();
  EXPECT_EQ(GraphicsContextStack::currentContext(), view);
  // Shows that the pushed context is also the target of implicit drawing.
  gfxtest::imageOfPixels(1, 1, {kRed})->drawAtPoint(Point{1, 1});
  EXPECT_EQ(gfxtest::probe(*view, 1, 1), kRed);
  GraphicsContextStack::popContext();
  EXPECT_EQ(GraphicsContextStack::currentContext(), nullptr);
}

}  // namespace
}  // namespace platform
