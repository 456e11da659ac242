/*
 * Checks how a scroll view makes room for the keyboard and returns to its former state. The tests
 * attach a manager to a scroll view, post keyboard notifications or focus a real field, and then
 * run the loop, because the manager defers its work. A delegate may name the view to keep visible
 * and the padding below it. The first showing saves insets and offset, later frames are worked out
 * from those saved values, and hiding, stopping or replacing the manager puts them back.
 */
#include "ui-toolkit/common/VELScrollViewKeyboardManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "ui-toolkit/common/tests/VELTestSupport.h"

using namespace platform;

namespace {

// Phone keyboards are 216 points tall; the scroll view ends 68 points above the screen's
// bottom, so a shown keyboard covers the last 148 points of it.
const Rect kShownKeyboard{0, 352, 320, 216};
// The same keyboard moved down to start at the screen's bottom edge, 568, where it covers nothing.
const Rect kHiddenKeyboard{0, 568, 320, 216};
// The scroll view ends at 500 and the keyboard starts at 352, so 500 - 352 = 148.
constexpr float kCovered = 148;

// Answers from plain fields that a test sets beforehand, and counts the target queries so that a
// test can see how often, or whether, the manager asked.
class TargetDelegate : public VELScrollViewKeyboardManagerDelegate {
 public:
  std::optional<std::shared_ptr<View>> keyboardManagerTargetViewForScrollView(
      ScrollView& /*scrollView*/) override {
    ++targetQueries;
    return target;
  }
  std::optional<float> keyboardManagerTargetViewPaddingForScrollView(
      ScrollView& /*scrollView*/) override {
    return padding;
  }

  // Two kinds of nothing are possible: an empty optional is no answer, while an optional holding a
  // null view answers that there is no target.
  std::optional<std::shared_ptr<View>> target;
  std::optional<float> padding;
  int targetQueries = 0;
};

class VELScrollViewKeyboardManagerTest : public testing::Test {
 protected:
  explicit VELScrollViewKeyboardManagerTest(PlatformProfile profile = PlatformProfile::phone())
      : ui(profile) {
    scrollView = View::make<ScrollView>({0, 0, 320, 500});
    scrollView->setContentSize({320, 1000});
    // The scroll view has to be in a window, since the keyboard's frame is given in screen
    // coordinates and must be compared with the view's place there.
    ui.window->addSubview(scrollView);
  }
  // The body runs before the members are destroyed, so the manager is detached while the scroll
  // view and the platform still exist.
  ~VELScrollViewKeyboardManagerTest() override { vel_stopHandlingKeyboardEvents(*scrollView); }

  std::shared_ptr<View> addTarget(const Rect& frame) {
    auto view = View::make(frame);
    scrollView->addSubview(view);
    return view;
  }

  // Supplies the end frame, duration and curve that a real keyboard sends, so tests can choose
  // frames the simulated keyboard would not produce.
  static void post(const char* name, const Rect& endFrame) {
    NotificationCenter::defaultCenter().post(
        name, {{kKeyboardFrameEndUserInfoKey, endFrame},
               {kKeyboardAnimationDurationUserInfoKey, Keyboard::kAnimationDuration},
               {kKeyboardAnimationCurveUserInfoKey, Keyboard::kAnimationCurve}});
  }

  veltest::UiFixture ui;
  std::shared_ptr<ScrollView> scrollView;
  std::shared_ptr<TargetDelegate> delegate = std::make_shared<TargetDelegate>();
};

class VELScrollViewKeyboardManagerPadTest : public VELScrollViewKeyboardManagerTest {
 protected:
  VELScrollViewKeyboardManagerPadTest()
      : VELScrollViewKeyboardManagerTest(PlatformProfile::pad()) {}
};

TEST_F(VELScrollViewKeyboardManagerTest, FocusedFieldScrollsAboveTheKeyboardAndBackWhenItHides) {
  auto field = View::make<TextField>({10, 400, 300, 30});
  scrollView->addSubview(field);
  // Handling must start before the field takes focus, or the notification that shows the keyboard
  // would be missed.
  vel_startHandlingKeyboardEventsWithDelegate(*scrollView, {});

  ASSERT_TRUE(field->becomeFirstResponder());
  // Handled on the next turn of the run loop, not while the notifications are posted.
  EXPECT_EQ(scrollView->contentInset().bottom, 0);
  ui.run(0.5);
  EXPECT_EQ(scrollView->contentInset().bottom, kCovered);
  EXPECT_EQ(scrollView->scrollIndicatorInsets().bottom, kCovered);
  // The field's bottom ends 10 points above the keyboard: 500 - 148 - 10 = 342 visible.
  EXPECT_EQ(scrollView->contentOffset(), Point(0, 400 - (342 - 30)));

  ASSERT_TRUE(field->resignFirstResponder());
  ui.run(0.5);
  EXPECT_EQ(scrollView->contentInset(), EdgeInsets());
  EXPECT_EQ(scrollView->contentOffset(), Point(0, 0));
}

TEST_F(VELScrollViewKeyboardManagerTest, ABurstOfNotificationsIsHandledOnceWithTheLastFrame) {
  delegate->target = addTarget({0, 100, 320, 30});
  vel_startHandlingKeyboardEventsWithDelegate(*scrollView, delegate);
  post(kKeyboardWillShowNotification, {0, 400, 320, 168});
  post(kKeyboardWillChangeFrameNotification, kShownKeyboard);
  // Both notifications arrive before the loop runs. The first frame alone would cover 100 points,
  // so an inset of 148 with a single query shows that just the last one was handled.
  ui.run(0.5);
  EXPECT_EQ(delegate->targetQueries, 1);
  EXPECT_EQ(scrollView->contentInset().bottom, kCovered);
}

TEST_F(VELScrollViewKeyboardManagerTest, TargetPlacementAgainstTheKeyboard) {
  struct Case {
    const char* what;
    std::optional<Rect> target;  // none: the delegate answers no view
    std::optional<float> padding;
    float expectedOffsetY;
  };
  // The visible target ends at 130, well above 342. The tall one cannot fit, so its top of 300
  // becomes the offset. A padding of 20 instead of the usual 10 leaves 500 - 148 - 20 = 332
  // points, which gives 400 - 302 = 98.
  const std::vector<Case> cases{
      // Already clear of the keyboard and the padding: no scrolling, but the inset still grows.
      {"visible", Rect{0, 100, 320, 30}, std::nullopt, 0},
      // Taller than the 342 free points: its top goes to the top.
      {"tall", Rect{0, 300, 320, 400}, std::nullopt, 300},
      {"padding", Rect{0, 400, 320, 30}, 20, 400 - (332 - 30)},
      // Without a target the content moves up by the covered height.
      {"none", std::nullopt, std::nullopt, kCovered},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scrollView->setContentOffset({0, 0});
    scrollView->setContentInset({});
    // The null pointer is stored inside the optional and does not empty it, which is why the
    // dereference at the end of the loop is valid in every case.
    delegate->target = c.target ? addTarget(*c.target) : nullptr;
    delegate->padding = c.padding;
    // From the second case on, this replaces a manager that still has the keyboard shown. It puts
    // back what it saved, which is the same zero inset and offset set above.
    vel_startHandlingKeyboardEventsWithDelegate(*scrollView, delegate);
    post(kKeyboardWillShowNotification, kShownKeyboard);
    ui.run(0.5);
    EXPECT_EQ(scrollView->contentInset().bottom, kCovered);
    EXPECT_EQ(scrollView->contentOffset(), Point(0, c.expectedOffsetY));
    // Removed so that the next case finds no leftover target among the content.
    if (*delegate->target) (*delegate->target)->removeFromSuperview();
  }
}

TEST_F(VELScrollViewKeyboardManagerTest, AFrameChangeWhileShownKeepsWhatWasSavedFirst) {
  // The two top insets differ, 5 and 6, so that mixing up the content and indicator values on
  // restore would be noticed.
  scrollView->setContentInset({5, 0, 0, 0});
  scrollView->setScrollIndicatorInsets({6, 0, 0, 0});
  scrollView->setContentOffset({0, 30});
  vel_startHandlingKeyboardEventsWithDelegate(*scrollView, {});

  post(kKeyboardWillShowNotification, {0, 400, 320, 168});
  ui.run(0.5);
  EXPECT_EQ(scrollView->contentInset(), EdgeInsets(5, 0, 100, 0));
  // The first frame covers 500 - 400 = 100 points, so the content moves from 30 to 130.
  EXPECT_EQ(scrollView->contentOffset(), Point(0, 30 + 100));
  post(kKeyboardWillChangeFrameNotification, kShownKeyboard);
  ui.run(0.5);
  EXPECT_EQ(scrollView->contentInset(), EdgeInsets(5, 0, kCovered, 0));
  // Without a target the content moves by the covered height from where it was before the
  // keyboard came, not once more from where the first frame left it.
  EXPECT_EQ(scrollView->contentOffset(), Point(0, 30 + kCovered));
  post(kKeyboardWillHideNotification, kHiddenKeyboard);
  ui.run(0.5);
  EXPECT_EQ(scrollView->contentInset(), EdgeInsets(5, 0, 0, 0));
  EXPECT_EQ(scrollView->scrollIndicatorInsets(), EdgeInsets(6, 0, 0, 0));
  // Back to the original 30; saving again at the second frame would have restored 130 instead.
  EXPECT_EQ(scrollView->contentOffset(), Point(0, 30));
}

TEST_F(VELScrollViewKeyboardManagerTest, HidingWithNothingSavedChangesNothing) {
  // The bottom inset of 7 is the scroll view's own, and a hide without an earlier show must not
  // clear it.
  scrollView->setContentInset({5, 0, 7, 0});
  scrollView->setContentOffset({0, 30});
  vel_startHandlingKeyboardEventsWithDelegate(*scrollView, {});
  post(kKeyboardWillHideNotification, kHiddenKeyboard);
  ui.run(0.5);
  EXPECT_EQ(scrollView->contentInset(), EdgeInsets(5, 0, 7, 0));
  EXPECT_EQ(scrollView->contentOffset(), Point(0, 30));
}

TEST_F(VELScrollViewKeyboardManagerTest, StoppingOrReplacingTheManagerRestoresTheScrollView) {
  vel_startHandlingKeyboardEventsWithDelegate(*scrollView, {});
  // A weak pointer lets the test see the first manager destroyed, which holds just if the scroll
  // view was its sole owner.
  const std::weak_ptr<VELScrollViewKeyboardManager> first = vel_keyboardManager(*scrollView);
  post(kKeyboardWillShowNotification, kShownKeyboard);
  ui.run(0.5);
  ASSERT_EQ(scrollView->contentInset().bottom, kCovered);

  vel_startHandlingKeyboardEventsWithDelegate(*scrollView, {});
  EXPECT_TRUE(first.expired());
  // Restored during the replacement itself, with no turn of the run loop in between.
  EXPECT_EQ(scrollView->contentInset(), EdgeInsets());
  EXPECT_EQ(scrollView->contentOffset(), Point(0, 0));

  post(kKeyboardWillShowNotification, kShownKeyboard);
  ui.run(0.5);
  ASSERT_EQ(scrollView->contentInset().bottom, kCovered);
  vel_stopHandlingKeyboardEvents(*scrollView);
  EXPECT_EQ(vel_keyboardManager(*scrollView), nullptr);
  EXPECT_EQ(scrollView->contentInset(), EdgeInsets());
  // A stopped manager hears nothing more.
  post(kKeyboardWillShowNotification, kShownKeyboard);
  ui.run(0.5);
  EXPECT_EQ(scrollView->contentInset(), EdgeInsets());
}

TEST_F(VELScrollViewKeyboardManagerPadTest, ATabletNeverMovesTheScrollView) {
  delegate->target = addTarget({0, 700, 768, 30});
  vel_startHandlingKeyboardEventsWithDelegate(*scrollView, delegate);
  post(kKeyboardWillShowNotification, {0, 760, 768, 264});
  ui.run(0.5);
  EXPECT_EQ(scrollView->contentInset(), EdgeInsets());
  EXPECT_EQ(scrollView->contentOffset(), Point(0, 0));
  // On a tablet the manager does not even ask the delegate for a target.
  EXPECT_EQ(delegate->targetQueries, 0);
}

}  // namespace
