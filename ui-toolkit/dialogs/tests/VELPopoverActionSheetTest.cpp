/*
 * Checks an action sheet that opens as a popover on a pad: where it points, what a tap outside it
 * does, what a rotation does and how its delegate learns that it has gone. PadFixture supplies the
 * view to point at, and the listeners write down the calls they get. Delegates are told at the
 * moment of dismissal, while the views leave over time, so the tests check the listener first and
 * the view tree after a further run.
 */
#include "ui-toolkit/dialogs/VELPopoverActionSheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui-toolkit/dialogs/VELActionSheetController.h"
#include "ui-toolkit/dialogs/VELPopoverActionSheetDelegate.h"
#include "ui-toolkit/dialogs/tests/VELDialogTestSupport.h"

using namespace platform;

namespace {

// The base class is constructed first with the pad profile, so window exists when the body adds
// the source to it. The source spans 300 to 400 across and 600 to 644 down, and the expected
// frames below are worked out from that.
class PadFixture : public veltest::DialogFixture {
 public:
  PadFixture() : DialogFixture(PlatformProfile::pad()) {
    source = View::make(Rect{300, 600, 100, 44});
    window->rootViewController()->view()->addSubview(source);
  }
  std::shared_ptr<View> source;
};

// Answers as many of the four calls, from the popover one with the flag down, as asked.
class PopoverSheetListener : public VELPopoverActionSheetDelegate {
 public:
  // The calls rank from 4, the popover one with the flag, down to 1, the general one without it. A
  // value of 2 returns false for ranks 4 and 3 and answers "general cancel".
  explicit PopoverSheetListener(int answered = 4) : answered_(answered) {}
  bool popoverActionSheetDidDisappear(VELPopoverActionSheet& /*sheet*/, bool cancel) override {
    // False means not answered, which makes the sheet try the next call. Nothing is written down,
    // so heard holds answered calls only.
    if (answered_ < 4) return false;
    heard.push_back(cancel ? "popover cancel" : "popover");
    return true;
  }
  bool popoverActionSheetDidDisappear(VELPopoverActionSheet& /*sheet*/) override {
    if (answered_ < 3) return false;
    heard.emplace_back("popover plain");
    return true;
  }
  bool actionSheetDidDisappear(VELActionSheet& /*sheet*/) override {
    if (answered_ < 1) return false;
    heard.emplace_back("general plain");
    return true;
  }
  bool actionSheetDidDisappear(VELActionSheet& /*sheet*/, bool cancel) override {
    if (answered_ < 2) return false;
    heard.push_back(cancel ? "general cancel" : "general");
    return true;
  }
  std::vector<std::string> heard;

 private:
  int answered_;
};

TEST(VELPopoverActionSheetTest, APadSheetOpensAsAPopoverAtItsSourceAndAnOutsideTapCancelsIt) {
  PadFixture ui;
  // Overrides the form with the cancel flag. The using-declaration keeps the base class's other
  // overloads visible, which the override would otherwise hide.
  class ControllerListener : public VELActionSheetControllerDelegate {
   public:
    using VELActionSheetControllerDelegate::actionSheetDidDisappear;
    void actionSheetDidDisappear(VELActionSheetController& /*controller*/, bool cancel) override {
      cancels.push_back(cancel);
    }
    std::vector<bool> cancels;
  };
  const auto listener = std::make_shared<ControllerListener>();
  std::shared_ptr<VELPopoverActionSheet> sheet;
  {
    const auto controller = VELActionSheetController::actionSheetController("Choose");
    controller->setDelegate(listener);
    controller->setSourceView(ui.source);
    controller->addAction(VELAction::actionWithTitle("Copy", VELAction::StyleDefault, {}));
    controller->addAction(VELAction::actionWithTitle("Share", VELAction::StyleDefault, {}));
    // On a pad the controller must have built a popover sheet; any other kind makes the cast null
    // and ends the test.
    sheet = std::dynamic_pointer_cast<VELPopoverActionSheet>(controller->actionSheet());
    ASSERT_NE(sheet, nullptr);
    // The local handle to the controller ends with this block, yet the listener is told of the
    // cancel later, so presenting has to keep the delegate's path alive.
    controller->present();
  }
  ui.run(1);
  const auto popover = sheet->popoverView();
  ASSERT_NE(popover, nullptr);
  EXPECT_EQ(popover->arrowDirection(), VELPopoverView::ArrowDirectionDown);
  // The arrow's tip overlaps the source's top edge (600) by the bubble's 10 pt.
  EXPECT_EQ(popover->frame().maxY(), 610);
  // The source's centre is at 350, and the bubble's own centre comes out one point to the right of
  // it.
  EXPECT_EQ(popover->frame().midX(), 351);
  EXPECT_FALSE(sheet->shouldDimBackground());
  EXPECT_EQ(popover->contentView(), sheet->dialogView());
  EXPECT_EQ(popover->alpha(), 1);

  // The last action has no divider and the sheet's margin below it.
  const auto& actions = sheet->dialogView()->actions();
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions.back().insets.bottom, sheet->actionButtonsVerticalMargin());
  EXPECT_EQ(actions.back().horizontalDivider, nullptr);

  // A tap on the dialog's message does not cancel; one outside does.
  const auto message = sheet->dialogView()->subtitleLabel();
  ui.driver.tap(*message);
  EXPECT_TRUE(listener->cancels.empty());
  ui.driver.tap(Point{50, 50});
  EXPECT_EQ(listener->cancels, (std::vector<bool>{true}));
  ui.run(1);
  // After leaving, the sheet holds on to none of its views, and the rect it pointed at is reset to
  // null.
  EXPECT_EQ(sheet->superview(), nullptr);
  EXPECT_EQ(sheet->popoverView(), nullptr);
  EXPECT_EQ(sheet->dialogView(), nullptr);
  EXPECT_EQ(sheet->pointingAtView(), nullptr);
  EXPECT_TRUE(sheet->viewInnerRect().isNull());
}

// The sheet tries the four calls from the most specific to the most general and stops at the first
// that returns true, so heard has at most one entry. With 0 all four are refused and it stays
// empty.
TEST(VELPopoverActionSheetTest, OnlyTheFirstAnsweredDisappearanceCallIsSent) {
  struct Case {
    int answered;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {4, {"popover cancel"}},
      {3, {"popover plain"}},
      {2, {"general cancel"}},
      {1, {"general plain"}},
      {0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answered);
    PadFixture ui;
    const auto listener = std::make_shared<PopoverSheetListener>(c.answered);
    const auto sheet = VELPopoverActionSheet::popoverActionSheet();
    sheet->setDelegate(listener);
    sheet->addTitle("Copy", VELModalView::Action());
    sheet->showPointingAtView(ui.source, VELPopoverView::ArrowDirectionUp);
    ui.run(1);
    sheet->dismissWithCancelAction(true);
    // Read before any time passes: the delegate is told during the dismissal itself.
    EXPECT_EQ(listener->heard, c.expected);
    // Lets the sheet finish leaving before the fixture of this case is destroyed.
    ui.run(1);
  }
}

TEST(VELPopoverActionSheetTest, ARotationRepointsAtTheSameRectOrDismissesWhenAsked) {
  PadFixture ui;
  // Answers the general call with the flag, so a dismissal shows up below as "general cancel".
  const auto listener = std::make_shared<PopoverSheetListener>(2);
  const auto sheet = VELPopoverActionSheet::popoverActionSheet();
  sheet->setDelegate(listener);
  sheet->addTitle("Copy", VELModalView::Action());
  // The rect's top-left quarter of the source; its bottom edge is at 622.
  sheet->showPointingAtView(ui.source, Rect{0, 0, 50, 22}, VELPopoverView::ArrowDirectionUp);
  ui.run(1);
  const auto popover = sheet->popoverView();
  EXPECT_EQ(popover->arrowDirection(), VELPopoverView::ArrowDirectionUp);
  // The rect ends at 600 + 22 = 622 and the arrow overlaps it by 10. Across, it spans 300 to 350
  // with its centre at 325, and the bubble's centre is again one point further right.
  EXPECT_EQ(popover->frame().minY(), 612);
  EXPECT_EQ(popover->frame().midX(), 326);

  ui.driver.rotate(InterfaceOrientation::LandscapeLeft);
  ui.run(1);
  EXPECT_FALSE(popover->isHidden());
  EXPECT_EQ(sheet->viewInnerRect(), (Rect{0, 0, 50, 22}));
  // Converted anew after the rotation, because the rect is kept in the source's coordinates and
  // the source may lie elsewhere on the turned screen.
  const Rect target = ui.source->convertRectToView(Rect{0, 0, 50, 22}, sheet->superview().get());
  EXPECT_EQ(popover->frame().minY(), std::floor(target.maxY()) - 10);
  EXPECT_TRUE(listener->heard.empty());

  sheet->setShouldDismissOnRotate(true);
  ui.driver.rotate(InterfaceOrientation::Portrait);
  // The rotation now dismisses as a cancel, and the listener hears of it at once.
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"general cancel"}));
  ui.run(1);
  EXPECT_EQ(sheet->superview(), nullptr);
}

}  // namespace
