/*
 * Checks where an app-promotion page and a device list's footer place their parts, and what a tap
 * on the page's button opens. The layout tests build a view at a fixed size, force one layout pass
 * and compare the frames of its parts with each other, so they state gaps and alignment more than
 * absolute positions. The platform profile chosen first decides between tablet and phone metrics,
 * so the environment has to exist before a view is made. The tap test needs a window and puts a
 * fake in the process-wide URL launcher for its duration.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "App/Classes/App/AppWebPages.h"
#include "App/Classes/UI/DeviceListFooterView.h"
#include "App/Classes/UI/DiscoverAppsView.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"
#include "platform/system/UrlLauncher.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/FakeUrlLauncher.h"
#include "tests/fixtures/UiTestEnvironment.h"

using platform::Rect;
using platform::View;

namespace {

// Marks the new view as needing layout and runs the pass at once, so a caller can read final
// frames without a window or a turn of the run loop. The caller must already hold a UI test
// environment.
std::shared_ptr<DiscoverAppsView> laidOut(const Rect& frame) {
  auto view = View::make<DiscoverAppsView>(frame);
  view->setNeedsLayout();
  view->layoutIfNeeded();
  return view;
}

TEST(DiscoverAppsViewTest, InAWidePaneTheIconStandsLeftOfTheText) {
  kbtest::UiTestEnvironment ui(platform::PlatformProfile::pad());
  const auto view = laidOut({0, 0, 700, 900});
  const Rect icon = view->plixImageView()->frame();
  const Rect text = view->textView()->frame();
  const Rect title = view->titleLabel()->frame();
  EXPECT_EQ(text.size.width, 373) << "the narrow content width of a tablet";
  // The gap between icon and text is 8 points, and neither may drift on its own: the later check
  // on their joint middle pins the pair in the pane.
  EXPECT_EQ(text.minX(), icon.maxX() + 8);
  EXPECT_NEAR(icon.midY(), 450, 0.5);
  EXPECT_NEAR((icon.minX() + text.maxX()) * 0.5f, 350, 0.5) << "icon and text centred together";
  EXPECT_EQ(title.maxY(), text.minY()) << "the title sits right above the text";
  EXPECT_NEAR(title.midX(), text.midX(), 0.5) << "the title is centred over the text";
  EXPECT_EQ(view->discoverAppsButton()->frame().minY(), text.maxY() + 45);
  // The button is centred on the pane, 700 / 2 = 350, and not on the text, whose middle lies
  // further right because the icon takes room on its left.
  EXPECT_EQ(view->discoverAppsButton()->frame().midX(), 350);
}

TEST(DiscoverAppsViewTest, WhenTheyDoNotFitTheIconStandsAboveTheTitle) {
  kbtest::UiTestEnvironment ui(platform::PlatformProfile::phone());
  const auto view = laidOut({0, 0, 320, 568});
  const Rect icon = view->plixImageView()->frame();
  const Rect text = view->textView()->frame();
  const Rect title = view->titleLabel()->frame();
  // 320 - 296 leaves 24 points, and with the text's middle at 160 that makes a margin of 12 on
  // either side.
  EXPECT_EQ(text.size.width, 296);
  EXPECT_EQ(text.midX(), 160);
  EXPECT_EQ(icon.midX(), 160);
  // Read upwards from the text: the title's height, then a gap of 20, then the icon's bottom edge.
  // The title itself touches the text, so a taller title pushes the icon up.
  EXPECT_EQ(icon.maxY(), text.minY() - 20 - title.size.height);
  EXPECT_EQ(title.maxY(), text.minY());
  EXPECT_NEAR(title.midX(), 160, 0.5);
}

// The margins of the text's lines: the text view's frame less its container inset and line
// padding.
Rect textLines(const platform::TextView& textView) {
  // Only x and width are narrowed. The y position and height stay those of the whole text view, so
  // the result serves for horizontal comparisons alone.
  const auto inset = textView.textContainerInset();
  const float padding = platform::TextView::kLinePadding;
  Rect lines = textView.frame();
  lines.origin.x += inset.left + padding;
  lines.size.width -= inset.left + inset.right + 2 * padding;
  return lines;
}

TEST(DiscoverAppsViewTest, InTheTabletsPortraitPaneTheTitleIsCentredWithinTheTextsMargins) {
  kbtest::UiTestEnvironment ui(platform::PlatformProfile::pad());
  // What a 768-point-wide screen leaves for the second pane once the first pane and the divider
  // are taken off.
  const float pane = 768 - platform::SplitViewController::kFirstPaneWidth -
                     platform::SplitViewController::kDividerWidth;
  const auto view = laidOut({0, 0, pane, 1024});
  const Rect title = view->titleLabel()->frame();
  const Rect lines = textLines(*view->textView());
  EXPECT_GE(title.minX(), lines.minX());
  EXPECT_LE(title.maxX(), lines.maxX());
  // Half of an odd pane width falls on a half point, so the expected middle is rounded, and the
  // tolerance of 0.5 covers a part whose own width is odd.
  EXPECT_NEAR(title.midX(), std::round(pane * 0.5f), 0.5) << "centred in the pane";
  EXPECT_NEAR(view->textView()->frame().midX(), std::round(pane * 0.5f), 0.5);
  EXPECT_NEAR(view->discoverAppsButton()->frame().midX(), std::round(pane * 0.5f), 0.5);
  EXPECT_EQ(view->titleLabel()->textAlignment(), platform::TextAlignment::Center);
}

TEST(DiscoverAppsViewTest, ATitleWiderThanTheTextWrapsWithinItsMargins) {
  kbtest::UiTestEnvironment ui(platform::PlatformProfile::pad());
  // A throwaway view measures the title with no limit on width or height, which gives its one-line
  // size. It is made after the environment, under the same tablet profile as the view tested
  // below.
  const platform::Size oneLine =
      View::make<DiscoverAppsView>()->titleLabel()->sizeThatFits({FLT_MAX, FLT_MAX});
  // As wide as the title on one line: the text's lines are narrower than that.
  const auto view = laidOut({0, 0, std::round(oneLine.width), 1024});
  const Rect title = view->titleLabel()->frame();
  const Rect lines = textLines(*view->textView());
  EXPECT_GT(title.size.height, oneLine.height) << "on more than one line";
  EXPECT_GE(title.minX(), lines.minX());
  EXPECT_LE(title.maxX(), lines.maxX());
  EXPECT_NEAR(title.midX(), lines.midX(), 0.5);
  // The wrapped title keeps its bottom edge on the text's top, so its extra lines grow upwards and
  // do not cover the text.
  EXPECT_EQ(title.maxY(), view->textView()->frame().minY());
}

TEST(DiscoverAppsViewTest, TheButtonOpensTheAppsPage) {
  kbtest::UiWindowTestEnvironment ui;
  const auto launcher = std::make_shared<kbtest::FakeUrlLauncher>();
  launcher->setHandledSchemes({"http"});
  // The shared launcher is global state, so the fake must be in place before the tap and is taken
  // out again at the end. EXPECT_EQ does not leave the test on failure, so the reset is reached
  // even when the URL is wrong.
  platform::UrlLauncher::setShared(launcher);
  const auto view = laidOut(ui.window->bounds());
  ui.window->addSubview(view);
  platform::UiDriver driver;
  driver.tap(*view->discoverAppsButton());
  EXPECT_EQ(launcher->openedUrls(), (std::vector<std::string>{AppWebPages::appsPageURL()}));
  platform::UrlLauncher::setShared(nullptr);
}

TEST(DeviceListFooterViewTest, MeasuresAsTheSumOfItsParts) {
  kbtest::UiTestEnvironment ui;
  const auto footer = View::make<DeviceListFooterView>();
  const float text = plx_sizeThatFitsMaxWidth(*footer->textView(), 320).height;
  const float button = footer->discoverAppsButton()->frame().size.height;
  // From the top: 9 points down to the text, the text, a gap of 20, the button, and 20 below it.
  // With a text of 50 and a button of 44 that would be 9 + 50 + 20 + 44 + 20 = 143. The offered
  // height of 10 has no influence on the answer.
  EXPECT_EQ(footer->sizeThatFits({320, 10}), (platform::Size{320, 9 + text + 20 + button + 20}));
  EXPECT_EQ(footer->discoverAppsButton()->allControlEvents(), 0u) << "its owner wires it";

  // Laying the footer out at its own measured size ties the two together: if measuring and layout
  // used different gaps, the button's distance from the bottom would no longer be 20.
  footer->setFrame({{0, 0}, footer->sizeThatFits({320, 10})});
  footer->layoutIfNeeded();
  // The divider fills the first of the 9 points above the text, which leaves 8 between them.
  EXPECT_EQ(footer->dividerView()->frame(), (Rect{0, 0, 320, 1}));
  EXPECT_EQ(footer->textView()->frame().minY(), 9);
  EXPECT_EQ(footer->discoverAppsButton()->frame().maxY(), footer->bounds().maxY() - 20);
}

}  // namespace
