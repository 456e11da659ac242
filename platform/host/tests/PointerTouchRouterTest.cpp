#include "platform/host/PointerTouchRouter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Format.h"
#include "platform/ui/Window.h"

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

}  // namespace
}  // namespace platform
