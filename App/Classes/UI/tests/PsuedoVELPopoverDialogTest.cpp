/*
 * Tests a dialog that shows its content in a popover aimed at a view, on a tablet-sized window. It
 * goes away by a tap, by a general cancel of modal views or, if so set, by turning the screen;
 * otherwise a turn hides it and aims it anew. Each test shows the dialog, runs the clock past the
 * animation, triggers one of these and checks the delegate's count and what the dialog still
 * holds.
 */
#include "App/Classes/UI/PsuedoVELPopoverDialog.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/UiTestEnvironment.h"
#include "ui-toolkit/dialogs/VELModalWindowController.h"

using platform::InterfaceOrientation;
using platform::Rect;
using platform::View;

namespace {

// A counter rather than a flag, so that a dismissal reported both at its start and after its fade
// would be noticed.
class CountingDelegate : public PsuedoVELPopoverDialogDelegate {
 public:
  void popoverDialogDidDismiss(PsuedoVELPopoverDialog& /*dialog*/) override { ++dismissals; }
  int dismissals = 0;
};

class PsuedoVELPopoverDialogTest : public ::testing::Test {
 protected:
  PsuedoVELPopoverDialogTest() {
    ui.window->setRootViewController(root);
    source = View::make(Rect{300, 600, 100, 44});
    // Moves when the screen turns, so that a popover that was not aimed anew misses it.
    source->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin |
                                platform::AutoresizingFlexibleTopMargin);
    root->view()->addSubview(source);
    dialog->setDelegate(delegate);
  }
  // The modal window controller is shared by all tests, so dialogs left open are dismissed here.
  // The run lets their fades end while the window still exists, as members are destroyed after
  // this body.
  ~PsuedoVELPopoverDialogTest() override {
    for (const auto& modalView : VELModalWindowController::sharedController().modalViewStack())
      modalView->dismissWithCancelAction(true);
    ui.run(1);
  }

  kbtest::UiWindowTestEnvironment ui{platform::PlatformProfile::pad()};
  platform::UiDriver driver;
  std::shared_ptr<platform::ViewController> root = std::make_shared<platform::ViewController>();
  std::shared_ptr<View> source;
  std::shared_ptr<View> content = View::make(Rect{0, 0, 200, 120});
  std::shared_ptr<PsuedoVELPopoverDialog> dialog = PsuedoVELPopoverDialog::create(content);
  std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
};

TEST_F(PsuedoVELPopoverDialogTest, ATapOnTheContentDismissesAndTheDialogGoesForGood) {
  EXPECT_FALSE(dialog->shouldDimBackground());
  EXPECT_FALSE(dialog->shouldDismissOnRotate());
  dialog->showPointingAtView(source, VELPopoverView::ArrowDirectionUp);
  ui.run(1);
  const auto popover = dialog->popoverView();
  ASSERT_NE(popover, nullptr);
  EXPECT_NE(dialog->superview(), nullptr);
  EXPECT_EQ(popover->arrowDirection(), VELPopoverView::ArrowDirectionUp);
  // No inner rectangle was given, which the dialog expresses as a null rectangle, meaning the
  // whole source view.
  EXPECT_TRUE(dialog->viewInnerRect().isNull());
  EXPECT_EQ(content->superview(), popover);

  driver.tap(*content);
  EXPECT_EQ(delegate->dismissals, 1) << "told before the fade ends";
  ui.run(1);
  EXPECT_EQ(delegate->dismissals, 1);
  EXPECT_EQ(dialog->superview(), nullptr);
  EXPECT_EQ(dialog->popoverView(), nullptr);
  // Besides leaving the screen, the dialog gives up its popover and its target, so it does not
  // keep the source view alive.
  EXPECT_EQ(dialog->pointingAtView(), nullptr);
}

// When the app replaces the screen under it, every modal view goes as a cancel: the popover
// dialog too, which has no cancel of its own and goes as when tapped.
TEST_F(PsuedoVELPopoverDialogTest, CancellingEveryModalViewTakesThePopoverDialogAway) {
  dialog->showPointingAtView(source, VELPopoverView::ArrowDirectionUp);
  ui.run(1);
  VELModalWindowController::sharedController().cancelModalViews();
  // Checked before time moves on: as with a tap, the delegate hears of it at the start of the
  // fade.
  EXPECT_EQ(delegate->dismissals, 1);
  ui.run(1);
  EXPECT_TRUE(VELModalWindowController::sharedController().modalViewStack().empty());
  EXPECT_EQ(dialog->superview(), nullptr);
  EXPECT_EQ(dialog->popoverView(), nullptr);
}

TEST_F(PsuedoVELPopoverDialogTest, TurningHidesThePopoverAndAimsItAnewAtTheSameRect) {
  // The top left quarter of the 100 by 44 source. Its centre lies 25 points from the left edge and
  // that of the whole source 50, so aiming at the wrong one misses by far more than the 1 point
  // allowed below.
  const Rect inner{0, 0, 50, 22};
  dialog->showPointingAtView(source, inner, VELPopoverView::ArrowDirectionUp);
  ui.run(1);
  const auto popover = dialog->popoverView();

  const Rect portraitFrame = popover->frame();
  platform::Application::shared()->rotate(InterfaceOrientation::LandscapeLeft);
  EXPECT_TRUE(popover->isHidden());
  // Stops 0.05 s after the turn, halfway through the 0.1 s for which the popover stays hidden.
  ui.run(platform::Application::kRotationDuration + 0.05);
  EXPECT_TRUE(popover->isHidden()) << "comes back 0.1 s after the turn";
  ui.run(1);
  EXPECT_NE(popover->frame(), portraitFrame);
  EXPECT_FALSE(popover->isHidden());
  EXPECT_EQ(dialog->viewInnerRect(), inner);
  // Converted only now, since the source has moved with the turn and its position from before
  // would be out of date.
  const Rect target = source->convertRectToView(inner, dialog->superview().get());
  EXPECT_NEAR(popover->frame().midX(), target.midX(), 1);
  EXPECT_EQ(delegate->dismissals, 0);
}

TEST_F(PsuedoVELPopoverDialogTest, WhenAskedTurningDismissesOnceWithoutReaiming) {
  dialog->setShouldDismissOnRotate(true);
  dialog->showPointingAtView(source, {5, 5}, VELPopoverView::ArrowDirectionUp);
  ui.run(1);
  driver.rotate(InterfaceOrientation::LandscapeLeft);
  ui.run(1);
  // With this setting the turn counts as a dismissal, reported once, and the popover must not come
  // back as it does in the test above.
  EXPECT_EQ(delegate->dismissals, 1);
  EXPECT_EQ(dialog->superview(), nullptr);
  EXPECT_EQ(dialog->popoverView(), nullptr);
}

}  // namespace
