/*
 * Drives an action sheet with touches sent to its window and compares what its delegate logged. A
 * scene sets up a root controller, a delegate and a three-button sheet for a given device profile.
 * The tests show the sheet, measure its buttons where layout matters, and end it by a tap or a
 * background notification.
 */
#include "platform/ui/ActionSheet.h"

#include <gtest/gtest.h>

#include "ControllerTestSupport.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/ui/Button.h"

namespace platform {
namespace {

using test::Log;

class RecordingSheetDelegate final : public ActionSheetDelegate {
 public:
  void actionSheetClickedButtonAtIndex(ActionSheet&, std::int32_t index) override {
    log.push_back("clicked " + std::to_string(index));
  }
  void actionSheetCancel(ActionSheet&) override { log.push_back("cancel"); }
  Log log;
};

struct SheetScene : test::ControllerTest {
  explicit SheetScene(PlatformProfile profile) : ControllerTest(profile) {
    window->setRootViewController(root);
    sheet = ActionSheet::create("1600 Main Street", delegate);
    sheet->addButtonWithTitle("Open in Maps");
    sheet->addButtonWithTitle("Copy Address");
    // addButtonWithTitle returns the new button's index, here 2, which the pad test expects back
    // for a tap outside.
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle("Cancel"));
    sheet->setDestructiveButtonIndex(0);
  }

  // The shown buttons, top to bottom, as (index, frame in the window).
  std::vector<std::pair<int, Rect>> buttons() const {
    std::vector<std::pair<int, Rect>> found;
    // The sheet is the last, so topmost, subview of its window; its buttons carry their index as
    // tag.
    for (const auto& view : sheet->window()->subviews().back()->subviews()) {
      if (std::dynamic_pointer_cast<Button>(view)) {
        found.emplace_back(view->tag(), view->convertRectToView(view->bounds(), nullptr));
      }
    }
    return found;
  }
  // Both phases use one touch id and one window, fetched first because the tap may end the sheet.
  void tap(Point point) {
    const auto shown = sheet->window();
    shown->sendTouch(7, TouchPhase::Began, point);
    shown->sendTouch(7, TouchPhase::Ended, point);
  }

  std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
  std::shared_ptr<RecordingSheetDelegate> delegate = std::make_shared<RecordingSheetDelegate>();
  std::shared_ptr<ActionSheet> sheet;
};

TEST(ActionSheetTest, OnAPhoneItRisesFromTheBottomAndAPressedButtonEndsIt) {
  SheetScene s(PlatformProfile::phone());
  s.sheet->showInView(s.root->view(), false);
  ASSERT_TRUE(s.sheet->isVisible());
  EXPECT_EQ(Application::shared()->windows().back(), s.sheet->window());
  EXPECT_EQ(s.sheet->window()->windowLevel(), Window::kLevelAlert);

  const auto buttons = s.buttons();
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[0].first, 0);
  EXPECT_EQ(buttons[1].first, 1);
  EXPECT_EQ(buttons[2].first, 2);  // cancel last, apart
  EXPECT_EQ(buttons[1].second.minY() - buttons[0].second.maxY(), 1);
  EXPECT_EQ(buttons[2].second.minY() - buttons[1].second.maxY(), 1 + ActionSheet::kMargin);
  EXPECT_EQ(buttons[2].second.maxY(), 568 - ActionSheet::kMargin);

  // The scene drops its strong reference, so the weak one survives only if something else holds
  // the sheet; it is locked again because tap() needs it.
  const std::weak_ptr<ActionSheet> weak = s.sheet;
  s.sheet.reset();  // a shown sheet keeps itself
  ASSERT_FALSE(weak.expired());
  s.sheet = weak.lock();
  s.tap({buttons[1].second.midX(), buttons[1].second.midY()});
  EXPECT_EQ(s.delegate->log, Log{"clicked 1"});
  EXPECT_FALSE(s.sheet->isVisible());
  EXPECT_EQ(Application::shared()->windows().size(), 1u);
}

TEST(ActionSheetTest, OnAPadItStandsBesideTheRectWithoutCancelAndATapBesideCancels) {
  SheetScene s(PlatformProfile::pad());
  s.sheet->showFromRect({100, 100, 44, 44}, s.root->view());
  const auto buttons = s.buttons();
  ASSERT_EQ(buttons.size(), 2u);
  const Rect sheetFrame = s.sheet->window()->subviews().back()->frame();
  EXPECT_EQ(sheetFrame.width(), ActionSheet::kPadWidth);
  // The rect ends at 100 + 44 = 144, and the sheet starts one margin below.
  EXPECT_EQ(sheetFrame.minY(), 144 + ActionSheet::kMargin);
  EXPECT_EQ(sheetFrame.minX(), ActionSheet::kMargin);  // kept inside the window

  s.tap({700, 900});
  // The cancel button is not shown, yet its index 2 is reported as clicked.
  EXPECT_EQ(s.delegate->log, Log{"clicked 2"});
  EXPECT_FALSE(s.sheet->isVisible());
}

TEST(ActionSheetTest, GoingToTheBackgroundCancelsTheSheet) {
  SheetScene s(PlatformProfile::phone());
  s.sheet->showInView(s.root->view(), true);
  // This way out calls actionSheetCancel, not a click with the cancel index.
  NotificationCenter::defaultCenter().post(kApplicationDidEnterBackgroundNotification);
  EXPECT_EQ(s.delegate->log, Log{"cancel"});
  EXPECT_FALSE(s.sheet->isVisible());
  // A second notification must add nothing to the log once the sheet is gone.
  NotificationCenter::defaultCenter().post(kApplicationDidEnterBackgroundNotification);
  EXPECT_EQ(s.delegate->log, Log{"cancel"});
}

}  // namespace
}  // namespace platform
