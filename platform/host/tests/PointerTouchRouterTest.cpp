#include "platform/host/PointerTouchRouter.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "platform/core/Format.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/fixtures/UiTestEnvironment.h"

namespace platform {
namespace {

// Records each touch it gets, with the location in its window.
class RecordingView : public View {
 public:
  void touchesBegan(const TouchSet& t, const Event&) override { record("began", t); }
  void touchesMoved(const TouchSet& t, const Event&) override { record("moved", t); }
  void touchesEnded(const TouchSet& t, const Event&) override { record("ended", t); }
  void touchesCancelled(const TouchSet& t, const Event&) override { record("cancelled", t); }

  std::vector<std::string> log;

 private:
  void record(const char* phase, const TouchSet& touches) {
    const Point p = touches.front()->locationInView(nullptr);
    log.push_back(std::string(phase) + " " + std::to_string(static_cast<int>(p.x)) + "," +
                  std::to_string(static_cast<int>(p.y)));
  }
};

class PointerTouchRouterTest : public ::testing::Test {
 protected:
  PointerTouchRouterTest() {
    below->addSubview(belowView);
    below->makeKeyAndVisible();
    // A smaller window on a higher level, away from the screen's origin.
    above->setFrame({{100, 200}, {100, 100}});
    above->setWindowLevel(Window::kLevelAlert);
    above->addSubview(aboveView);
    above->makeKeyAndVisible();
  }

  std::shared_ptr<Screen> screen = std::make_shared<Screen>(PlatformProfile::phone());
  std::shared_ptr<Window> below = Window::make(screen);
  std::shared_ptr<Window> above = Window::make(screen);
  std::shared_ptr<RecordingView> belowView = View::make<RecordingView>({{0, 0}, {320, 568}});
  std::shared_ptr<RecordingView> aboveView = View::make<RecordingView>({{0, 0}, {100, 100}});
  PointerTouchRouter router{screen};
};

TEST_F(PointerTouchRouterTest, ATouchGoesToTheTopWindowHitInItsOwnSpace) {
  EXPECT_TRUE(router.press({110, 210}));
  EXPECT_TRUE(router.isTouching());
  // Dragging out of the window and releasing there keeps the touch in the window it began in.
  router.drag({150, 260});
  router.release({20, 30});
  EXPECT_FALSE(router.isTouching());
  EXPECT_EQ(aboveView->log,
            (std::vector<std::string>{"began 10,10", "moved 50,60", "ended -80,-170"}));
  EXPECT_TRUE(belowView->log.empty());

  EXPECT_TRUE(router.press({20, 30}));
  router.release({20, 30});
  EXPECT_EQ(belowView->log, (std::vector<std::string>{"began 20,30", "ended 20,30"}));
}

TEST_F(PointerTouchRouterTest, HiddenWindowsAndSecondPressesTakeNoTouch) {
  above->setHidden(true);
  belowView->setUserInteractionEnabled(false);
  below->setUserInteractionEnabled(false);
  EXPECT_FALSE(router.press({110, 210}));
  EXPECT_FALSE(router.isTouching());
  router.release({110, 210});
  EXPECT_TRUE(aboveView->log.empty());
  EXPECT_TRUE(belowView->log.empty());

  below->setUserInteractionEnabled(true);
  belowView->setUserInteractionEnabled(true);
  EXPECT_TRUE(router.press({5, 5}));
  EXPECT_FALSE(router.press({6, 6}));
  router.cancel();
  router.drag({7, 7});
  EXPECT_EQ(belowView->log, (std::vector<std::string>{"began 5,5", "cancelled 5,5"}));
}

// A tall page with a wide strip across it, under a small window above.
class PointerWheelTest : public PointerTouchRouterTest {
 protected:
  PointerWheelTest() {
    page->setContentSize({320, 2000});
    strip->setContentSize({1000, 100});
    page->addSubview(strip);
    below->addSubview(page);
  }
  std::shared_ptr<ScrollView> page = View::make<ScrollView>({{0, 0}, {320, 568}});
  std::shared_ptr<ScrollView> strip = View::make<ScrollView>({{0, 300}, {320, 100}});
};

TEST_F(PointerWheelTest, TheInnermostScrollViewThatCanMoveThatWayScrollsWithinItsEdges) {
  const Point overStrip{50, 350};
  EXPECT_TRUE(router.scroll(overStrip, {0, 48}));
  EXPECT_EQ(page->contentOffset(), (Point{0, 48})) << "the strip cannot move up or down";
  EXPECT_TRUE(router.scroll(overStrip, {30, 0}));
  EXPECT_EQ(strip->contentOffset(), (Point{30, 0}));
  EXPECT_TRUE(router.scroll(overStrip, {-100, 0}));
  EXPECT_EQ(strip->contentOffset(), (Point{0, 0}));
  EXPECT_FALSE(router.scroll(overStrip, {-10, 0})) << "at the edge, and nothing around moves";
  EXPECT_TRUE(router.scroll({50, 50}, {0, 5000}));
  EXPECT_EQ(page->contentOffset(), (Point{0, 2000 - 568}));
  EXPECT_FALSE(router.scroll({50, 50}, {0, 1}));

  // The window above takes the wheel where it lies, and has nothing to scroll.
  EXPECT_FALSE(router.scroll({110, 210}, {0, -48}));
  EXPECT_EQ(page->contentOffset(), (Point{0, 2000 - 568}));
  page->setScrollEnabled(false);
  EXPECT_FALSE(router.scroll({50, 50}, {0, -48}));
  EXPECT_TRUE(aboveView->log.empty());
  EXPECT_TRUE(belowView->log.empty());
}

TEST_F(PointerWheelTest, TheDistanceTurnsWithTheViewsItCrosses) {
  // Turned a quarter: what is down on the screen is the strip's right.
  strip->removeFromSuperview();
  strip->setFrame({{0, 0}, {100, 320}});
  strip->setCenter({160, 300});
  strip->setTransform(AffineTransform::rotation(std::numbers::pi_v<float> / 2));
  below->addSubview(strip);
  EXPECT_TRUE(router.scroll({160, 300}, {0, 40}));
  EXPECT_NEAR(strip->contentOffset().x, 40, 1e-3);
  EXPECT_NEAR(strip->contentOffset().y, 0, 1e-3);
  EXPECT_EQ(page->contentOffset(), (Point{0, 0}));
}

// The wheel asks what a touch asks: a list whose screen has asked for a page does not scroll
// while the page slides over it, nor on the tablet beside the sheet it shows, until the page has
// gone.
TEST(PointerWheelOverScreensTest, AScreenThatAskedForAPageTakesNoWheelUntilItIsInFrontAgain) {
  for (const auto& profile : {PlatformProfile::phone(), PlatformProfile::pad()}) {
    SCOPED_TRACE(profile.idiom == UserInterfaceIdiom::Pad ? "pad" : "phone");
    kbtest::UiWindowTestEnvironment ui(profile);
    const auto root = std::make_shared<ViewController>();
    ui.window->setRootViewController(root);
    const auto list = View::make<ScrollView>(root->view()->bounds());
    list->setContentSize({list->bounds().width(), 5000});
    root->view()->addSubview(list);
    PointerTouchRouter router{Screen::main()};
    // Beside the tablet's sheet, and where the page has not yet come on its way up.
    const Point corner{20, 20};
    const auto wheelMoves = [&] {
      const float before = list->contentOffset().y;
      const bool scrolled = router.scroll(corner, {0, 48});
      EXPECT_EQ(scrolled, list->contentOffset().y != before);
      return scrolled;
    };
    ASSERT_TRUE(wheelMoves());

    const auto page = std::make_shared<ViewController>();
    page->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    root->presentViewController(page, true);
    ui.run(0.1);
    EXPECT_FALSE(wheelMoves()) << "during the slide";
    ui.run(1);
    EXPECT_FALSE(wheelMoves()) << "under the page";
    root->dismissViewController(true);
    ui.run(0.1);
    EXPECT_FALSE(wheelMoves()) << "while the page slides away";
    ui.run(1);
    EXPECT_TRUE(wheelMoves());
    ui.window->setRootViewController(nullptr);
  }
}

}  // namespace
}  // namespace platform
