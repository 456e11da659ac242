/*
 * Follows modal views from show to removal through the shared window controller, and checks what
 * buttons, background taps and the application's move to the background do to them.
 * RecordingModalView goes straight to prepareToShow and prepareToDismiss and writes down the calls
 * it receives. The window controller is common to all the tests, so a test that shows a modal view
 * also dismisses it. Fades take time, which the tests let pass with the fixture's run before they
 * check that views and window are gone.
 */
#include "ui-toolkit/dialogs/VELModalView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/ApplicationLifecycle.h"
#include "ui-toolkit/dialogs/VELModalWindowController.h"
#include "ui-toolkit/dialogs/tests/VELDialogTestSupport.h"

using namespace platform;

namespace {

// Records what the window controller asks of it; shows and leaves without animation.
class RecordingModalView : public VELModalView {
 public:
  // prepareToShow is what puts the view on the controller's stack; its result is not needed
  // without an animation.
  void show() override { static_cast<void>(prepareToShow()); }
  // Goes through the other dismissal, so both ways out are recorded and prepared in one place.
  void dismiss() override { dismissWithCancelAction(false); }
  void dismissWithCancelAction(bool cancel) override {
    calls.push_back(cancel ? "dismiss cancel" : "dismiss");
    // Takes the view off the stack. Without it the modal window would stay up and reach into the
    // next test.
    prepareToDismiss();
  }
  // The window controller calls this with false on a view that another one covers, and
  // revealDialog once that view is on top again. Recording is all that happens here.
  void dismissDialog(bool forGood) override {
    calls.push_back(forGood ? "dismissDialog YES" : "dismissDialog NO");
  }
  void revealDialog() override { calls.push_back("revealDialog"); }
  bool shouldDimBackground() const override { return dims; }

  std::vector<std::string> calls;
  // Set it before show(), as the test without dimming does.
  bool dims = true;
};

// A selector's receiver.
class SelectorReceiver : public Responder {
 public:
  void confirm(VELModalView& /*sender*/) { confirmed += 1; }
  void pick(VELModalView& /*sender*/, const std::shared_ptr<void>& object) { picked = object; }
  int confirmed = 0;
  // Kept untyped, as the button hands it over; the test casts it back to the type it passed in.
  std::shared_ptr<void> picked;

 protected:
  std::shared_ptr<Responder> responderPointer() override { return nullptr; }
};

using Stack = std::vector<std::shared_ptr<VELModalView>>;

// Returns a copy, so a comparison sees the stack as it is at that moment, bottom view first.
Stack stack() {
  return VELModalWindowController::sharedController().modalViewStack();
}

// Shows a, covers it with b, then removes both from the top down. A covered view stays on the
// stack and gets its dialog back later. The last view is treated differently from the others: it
// leaves the stack at once but stays in the view tree until the fade is over.
TEST(VELModalViewTest, ModalViewsStackAndEachChangeIsAnnouncedWithTheNextModal) {
  veltest::DialogFixture ui;
  // Created before the first show, so that it hears the first announcement too.
  veltest::ModalNotificationLog log;
  auto& controller = VELModalWindowController::sharedController();
  const auto a = VELModalView::makeWithTarget<RecordingModalView>();
  const auto b = VELModalView::makeWithTarget<RecordingModalView>();
  EXPECT_EQ(a->frame(), ui.window->bounds());

  a->show();
  b->show();
  EXPECT_EQ(stack(), (Stack{a, b}));
  EXPECT_EQ(a->calls, (std::vector<std::string>{"dismissDialog NO"}));
  ASSERT_TRUE(controller.hasWindow());
  // Held here so that the window can still be asked whether it is hidden after the controller has
  // given it up.
  const auto window = controller.window();
  EXPECT_FALSE(window->isHidden());
  // The modal window is visible without becoming the key window, so the application's own window
  // keeps that role. The orientation test below depends on it.
  EXPECT_FALSE(window->isKeyWindow());
  EXPECT_EQ(window->windowLevel(), Window::kLevelAlert - 10);
  EXPECT_EQ(b->superview(), controller.modalViewController()->view());
  ui.run(0.5);
  EXPECT_FLOAT_EQ(controller.modalViewController()->dimmingBackgroundView()->alpha(), 0.5f);
  // The dimming reaches 40 points beyond the window on every side.
  EXPECT_EQ(controller.modalViewController()->dimmingBackgroundView()->frame(),
            window->bounds().insetBy(-40, -40));

  b->dismiss();
  EXPECT_EQ(stack(), (Stack{a}));
  EXPECT_EQ(b->superview(), nullptr);  // at once, under another modal view
  EXPECT_EQ(a->calls, (std::vector<std::string>{"dismissDialog NO", "revealDialog"}));

  a->dismissWithCancelAction(true);
  EXPECT_TRUE(stack().empty());
  EXPECT_NE(a->superview(), nullptr);  // until the dimming has faded
  EXPECT_TRUE(controller.hasWindow());
  ui.run(0.5);
  EXPECT_EQ(a->superview(), nullptr);
  EXPECT_FALSE(controller.hasWindow());
  EXPECT_TRUE(window->isHidden());

  const std::string add = kVELModalWindowControllerWillAddModalNotification;
  const std::string remove = kVELModalWindowControllerWillRemoveModalNotification;
  // An assertion that stops the test, because the loop below indexes the log by the number of
  // expected entries.
  ASSERT_EQ(log.entries.size(), 4u);
  // Name, view concerned, next view, and whether user info came along. Removing b names a as the
  // next view and carries user info; removing a, with nothing beneath it, has neither.
  const std::vector<std::tuple<std::string, const VELModalView*, const VELModalView*, bool>>
      expected{{add, a.get(), nullptr, false},
               {add, b.get(), nullptr, false},
               {remove, b.get(), a.get(), true},
               {remove, a.get(), nullptr, false}};
  for (std::size_t index = 0; index < expected.size(); ++index) {
    const auto& entry = log.entries[index];
    EXPECT_EQ(std::tie(entry.name, entry.modalView, entry.next, entry.hasUserInfo), expected[index])
        << index;
  }
}

// Dismissing a empties the stack and starts the fade that ends with the window's removal. b
// arrives 0.1 seconds into it, so when the fade's end comes due during the next run, the window
// must stay for b. Dismissing b then removes it as usual.
TEST(VELModalViewTest, AModalViewShownDuringTheLastFadeKeepsTheWindow) {
  veltest::DialogFixture ui;
  auto& controller = VELModalWindowController::sharedController();
  const auto a = VELModalView::makeWithTarget<RecordingModalView>();
  const auto b = VELModalView::makeWithTarget<RecordingModalView>();
  a->show();
  ui.run(0.5);
  a->dismiss();
  ui.run(0.1);
  b->show();
  ui.run(0.5);
  EXPECT_TRUE(controller.hasWindow());
  EXPECT_EQ(stack(), (Stack{b}));
  EXPECT_NE(b->superview(), nullptr);
  b->dismiss();
  ui.run(0.5);
  EXPECT_FALSE(controller.hasWindow());
}

// With no dimming to fade, the removal still waits: the window is there 0.2 seconds after the
// dismissal and gone after 0.4.
TEST(VELModalViewTest, AModalViewThatDoesNotDimLeavesAfterItsHideDuration) {
  veltest::DialogFixture ui;
  auto& controller = VELModalWindowController::sharedController();
  const auto a = VELModalView::makeWithTarget<RecordingModalView>();
  a->dims = false;
  a->show();
  EXPECT_EQ(controller.modalViewController()->dimmingBackgroundView()->alpha(), 0);
  a->dismiss();
  ui.run(0.2);
  EXPECT_TRUE(controller.hasWindow());
  ui.run(0.2);
  EXPECT_FALSE(controller.hasWindow());
  EXPECT_EQ(a->superview(), nullptr);
}

// Adds a button in each of six ways and runs their blocks. The cancel button alone dismisses as a
// cancel; an identifier of another name and the destructive style both give a plain dismissal.
TEST(VELModalViewTest, ButtonsRunTheirActionThenDismissAsCancelOnlyForTheCancelIdentifier) {
  veltest::DialogFixture ui;
  const auto receiver = std::make_shared<SelectorReceiver>();
  const auto modal = VELModalView::makeWithTarget<RecordingModalView>(receiver);
  std::vector<std::string> ran;
  modal->addTitle("Plain", [&] { ran.push_back("plain"); });
  modal->addTitle("Named", std::string("SomeIdentifier"), &SelectorReceiver::confirm);
  modal->addTitleWithUserObject("Pick", std::make_shared<int>(7), &SelectorReceiver::pick);
  modal->addTitleWithCancelAction("Cancel", [&] { ran.push_back("cancel"); });
  modal->addTitleWithDestructiveSelector("Lost", &SelectorReceiver::confirm);
  const auto custom = Button::make();
  custom->setAccessibilityIdentifier("Custom");
  modal->addButton(custom, [&] { ran.push_back("custom"); });

  struct Case {
    // Index into the dialog's actions, which keep the order in which the buttons were added above.
    std::size_t action;
    std::string dismissal;
  };
  const std::vector<Case> cases{
      {0, "dismiss"},        {1, "dismiss"}, {2, "dismiss"},
      {3, "dismiss cancel"}, {4, "dismiss"}, {5, "dismiss"},
  };
  const auto& actions = modal->dialogView()->actions();
  ASSERT_EQ(actions.size(), cases.size());
  EXPECT_EQ(actions[3].style, VELDialogActionStyleCancel);
  EXPECT_EQ(actions[4].style, VELDialogActionStyleDestructive);
  EXPECT_EQ(actions[5].style, VELDialogActionStyleCustomButton);
  for (const auto& c : cases) {
    modal->calls.clear();
    // The modal view is not shown in this test, so the block is called directly instead of through
    // a tap.
    actions[c.action].block();
    EXPECT_EQ(modal->calls, (std::vector<std::string>{c.dismissal})) << c.action;
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"plain", "cancel", "custom"}));
  // Named and Lost share the same selector, hence two.
  EXPECT_EQ(receiver->confirmed, 2);
  ASSERT_NE(receiver->picked, nullptr);
  EXPECT_EQ(*std::static_pointer_cast<int>(receiver->picked), 7);

  // Without a target a selector does nothing, but the press still dismisses.
  modal->setTarget({});
  // The block of button 1 was made while the receiver was still the target. That confirmed stays
  // at 2 shows that the target is looked up at the press and not when the button is added.
  modal->calls.clear();
  actions[1].block();
  EXPECT_EQ(receiver->confirmed, 2);
  EXPECT_EQ(modal->calls, (std::vector<std::string>{"dismiss"}));
}

TEST(VELModalViewTest, BackgroundTapsAndGoingToTheBackgroundDismissOnlyWhenAsked) {
  veltest::DialogFixture ui;
  const auto modal = VELModalView::makeWithTarget<RecordingModalView>();
  modal->dialogView()->titleLabel()->setText("A dialog with a title");
  modal->show();
  // On the phone's 320 × 568 screen this point is 8 points above the bottom edge. The assertion
  // below makes sure that the dialog does not cover it.
  ui.driver.tap(Point{160, 560});
  ui.driver.tap(*modal->dialogView());
  EXPECT_TRUE(modal->calls.empty());

  modal->setShouldDismissOnBackgroundTap(true);
  ASSERT_FALSE(modal->dialogView()->frame().contains({160, 560}));
  // The dialog is tapped first, since the tap outside it ends the modal view.
  ui.driver.tap(*modal->dialogView());
  EXPECT_TRUE(modal->calls.empty());
  ui.driver.tap(Point{160, 560});
  EXPECT_EQ(modal->calls, (std::vector<std::string>{"dismiss cancel"}));

  const auto other = VELModalView::makeWithTarget<RecordingModalView>();
  other->setShouldDismissOnApplicationBackground(true);
  // Neither this view nor the other is shown, so the setting alone decides who reacts. Switching
  // it on and off again must leave nothing listening.
  const auto ignoring = VELModalView::makeWithTarget<RecordingModalView>();
  ignoring->setShouldDismissOnApplicationBackground(true);
  ignoring->setShouldDismissOnApplicationBackground(false);
  NotificationCenter::defaultCenter().post(kApplicationDidEnterBackgroundNotification);
  EXPECT_EQ(other->calls, (std::vector<std::string>{"dismiss cancel"}));
  EXPECT_TRUE(ignoring->calls.empty());
}

// The modal window's controller passes the question to the key window's root controller, which
// here asks it back. The second question must be answered by the base class, or the two would call
// each other without end.
TEST(VELModalViewTest, OrientationQuestionsGoToTheKeyWindowsControllerWithoutRecursion) {
  veltest::DialogFixture ui;
  // A key-window controller that asks the modal window's controller back.
  class Asking : public ViewController {
   public:
    std::uint32_t supportedInterfaceOrientations() const override {
      ++asked;
      // Until modal is set there is nobody to ask back, and the answer is 0.
      return modal ? modal->supportedInterfaceOrientations() : 0;
    }
    bool prefersStatusBarHidden() const override { return true; }
    std::shared_ptr<VELModalWindowViewController> modal;
    // Mutable because the question being counted is a const method.
    mutable int asked = 0;
  };
  const auto asking = std::make_shared<Asking>();
  ui.window->setRootViewController(asking);
  const auto modal = VELModalView::makeWithTarget<RecordingModalView>();
  modal->show();
  // Fetched after show(), when the modal window and its controller are in place.
  const auto controller = VELModalWindowController::sharedController().modalViewController();
  asking->modal = controller;
  // The qualified call skips the override and gives the base answer, which has to come back
  // through Asking unchanged.
  EXPECT_EQ(controller->supportedInterfaceOrientations(),
            controller->ViewController::supportedInterfaceOrientations());
  // Counts from the start of the test, so show() must not have put the question either.
  EXPECT_EQ(asking->asked, 1);
  // Asking answers true, and the modal window's controller passes that on.
  EXPECT_TRUE(controller->prefersStatusBarHidden());
  modal->dismiss();
}

}  // namespace
