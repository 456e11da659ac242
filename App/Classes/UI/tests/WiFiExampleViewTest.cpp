/*
 * Checks that the view takes its size from its 280 by 64 picture, and that the SSID label starts
 * at (18, 22) and grows no wider than 220 points.
 */
#include "App/Classes/UI/WiFiExampleView.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/fixtures/UiTestEnvironment.h"

using platform::Rect;
using platform::View;

namespace {

TEST(WiFiExampleViewTest, MeasuresAsItsPictureAndWritesTheSSIDAtItsPlace) {
  kbtest::UiTestEnvironment ui;
  const auto view = View::make<WiFiExampleView>({}, std::string("Kestrelbox1234"));
  // The tiny size passed in has no effect on the answer.
  EXPECT_EQ(view->sizeThatFits({1, 1}), (platform::Size{280, 64}));
  view->sizeToFit();
  view->layoutIfNeeded();
  EXPECT_EQ(view->backgroundImageView()->frame(), view->bounds());
  EXPECT_EQ(view->exampleSSIDLabel()->text(), "Kestrelbox1234");
  EXPECT_EQ(view->exampleSSIDLabel()->frame().origin, (platform::Point{18, 22}));
  EXPECT_LT(view->exampleSSIDLabel()->frame().size.width, 220);
}

TEST(WiFiExampleViewTest, ALongSSIDIsCutTo220Points) {
  kbtest::UiTestEnvironment ui;
  // Sixty of a wide letter reach the limit, so the width is exactly 220.
  const auto view = View::make<WiFiExampleView>({}, std::string(60, 'W'));
  view->sizeToFit();
  view->layoutIfNeeded();
  EXPECT_EQ(view->exampleSSIDLabel()->frame().size.width, 220);
}

}  // namespace
