/*
 * Runs action sheets and their controller in a simulated phone window and checks layout, dismissal
 * and lifetime. Each test makes its own DialogFixture, shows a sheet, lets time pass with run and
 * then taps or reads the result. The delegates are told at the tap itself, while the views go only
 * after the animation has run, so the checks before and after run differ on purpose.
 */
#include "ui-toolkit/dialogs/VELActionSheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui-toolkit/dialogs/VELActionSheetController.h"
#include "ui-toolkit/dialogs/tests/VELDialogTestSupport.h"

using namespace platform;

namespace {

// What a row is compared by: its title, the margin it was given and whether a line stands above
// it.
struct ButtonInfo {
  std::string title;
  EdgeInsets insets;
  bool lineAbove;
  bool operator==(const ButtonInfo&) const = default;
};

std::vector<ButtonInfo> buttons(const VELActionSheet& sheet) {
  std::vector<ButtonInfo> result;
  for (const auto& action : sheet.dialogView()->actions()) {
    result.push_back({action.button->currentTitle().value_or(""), action.insets,
                      action.horizontalDivider != nullptr});
  }
  return result;
}

TEST(VELActionSheetTest, TheMarginsAroundTheListLandOnItsFirstAndLastButtons) {
  using Add = std::function<void(VELActionSheet&)>;
  // An empty Action is enough, as these buttons are never pressed.
  const Add a = [](VELActionSheet& sheet) { sheet.addTitle("A", VELModalView::Action()); };
  const Add b = [](VELActionSheet& sheet) { sheet.addTitle("B", VELModalView::Action()); };
  const Add c = [](VELActionSheet& sheet) { sheet.addTitle("C", VELModalView::Action()); };
  const Add handCancel = [](VELActionSheet& sheet) {
    sheet.addTitleWithCancelAction("Stop", VELModalView::Action());
  };
  struct Case {
    std::string name;
    float margin;
    std::vector<Add> adds;
    bool withCancel;
    std::vector<ButtonInfo> expected;
  };
  // Insets read top, left, bottom, right: {8, 0, 0, 0} is a margin above the first button, {0, 0,
  // 8, 0} one below the last. A single button takes both. The cancel button stands outside the
  // list, with a line above it and no margin, whether added by showing the sheet or by hand.
  const std::vector<Case> cases{
      {"three and cancel",
       8,
       {a, b, c},
       true,
       {{"A", {8, 0, 0, 0}, false},
        {"B", {}, false},
        {"C", {0, 0, 8, 0}, false},
        {"Cancel", {}, true}}},
      {"single", 8, {a}, false, {{"A", {8, 0, 8, 0}, false}}},
      {"cancel by hand",
       8,
       {a, b, handCancel},
       false,
       {{"A", {8, 0, 0, 0}, false}, {"B", {0, 0, 8, 0}, false}, {"Stop", {}, true}}},
      {"no margin", 0, {a, b}, true, {{"A", {}, false}, {"B", {}, false}, {"Cancel", {}, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    veltest::DialogFixture ui;
    const auto sheet = VELActionSheet::actionSheet();
    sheet->setActionButtonsVerticalMargin(c.margin);
    for (const auto& add : c.adds) add(*sheet);
    sheet->showWithCancelButton(c.withCancel);
    EXPECT_EQ(buttons(*sheet), c.expected);
    // No last action is left on record once the sheet is shown.
    EXPECT_FALSE(sheet->lastAddedAction().has_value());
    sheet->dismiss();
    ui.run(1);
  }
}

TEST(VELActionSheetTest, TheSheetRisesToTheBottomEdgeAndABackgroundTapCancelsIt) {
  veltest::DialogFixture ui;
  class Listener : public VELActionSheetDelegate {
   public:
    using VELActionSheetDelegate::actionSheetDidDisappear;
    // Overriding one overload hides the others of that name, hence the using line above.
    bool actionSheetDidDisappear(VELActionSheet& /*sheet*/, bool cancel) override {
      heard.push_back(cancel);
      return true;
    }
    std::vector<bool> heard;
  };
  const auto listener = std::make_shared<Listener>();
  const auto sheet = VELActionSheet::actionSheet();
  sheet->setDelegate(listener);
  sheet->addMessage("What now?");
  sheet->addTitle("Share", VELModalView::Action());
  sheet->show();
  const auto dialog = sheet->dialogView();
  ui.run(1);
  // The window is 320 by 568, so this is a full-width sheet resting on the bottom edge.
  EXPECT_EQ(dialog->frame().maxY(), 568);
  EXPECT_EQ(dialog->frame().width(), 320);

  // A point above the sheet, on the background. The delegate hears at once; the run after it is
  // for the sheet's way out.
  ui.driver.tap(Point{160, 40});
  EXPECT_EQ(listener->heard, (std::vector<bool>{true}));
  ui.run(1);
  EXPECT_EQ(sheet->superview(), nullptr);
  EXPECT_EQ(sheet->dialogView(), nullptr);
}

TEST(VELActionSheetTest, TheControllerLivesWhileItsSheetIsShownAndReportsItself) {
  veltest::DialogFixture ui;
  class Listener : public VELActionSheetControllerDelegate {
   public:
    using VELActionSheetControllerDelegate::actionSheetDidDisappear;
    void actionSheetDidDisappear(VELActionSheetController& controller, bool cancel) override {
      heard.push_back(&controller);
      cancels.push_back(cancel);
    }
    // Only counted, never followed: the controller is gone by the time the list is read.
    std::vector<const VELActionSheetController*> heard;
    std::vector<bool> cancels;
  };
  const auto listener = std::make_shared<Listener>();
  std::vector<std::string> handled;
  std::weak_ptr<VELActionSheetController> weakController;
  std::shared_ptr<VELActionSheet> sheet;
  {
    const auto controller = VELActionSheetController::actionSheetController("Choose");
    weakController = controller;
    controller->setDelegate(listener);
    controller->setSourceView(ui.window);  // not used on a phone
    auto copy = VELAction::actionWithTitle(
        "Copy", VELAction::StyleDefault,
        [&](const VELAction& action) { handled.push_back(action.title()); });
    copy.setAutomationIdentifier("CopyButton");
    controller->addAction(copy);
    controller->addAction(VELAction::actionWithTitle("Remove", VELAction::StyleDestructive, {}));
    controller->addAction(VELAction::actionWithTitle("Never mind", VELAction::StyleCancel, {}));
    EXPECT_EQ(controller->actions().size(), 3u);
    sheet = controller->actionSheet();
    const auto& actions = sheet->dialogView()->actions();
    ASSERT_EQ(actions.size(), 2u);  // the last is held back
    EXPECT_EQ(actions[0].style, VELDialogActionStyleDefault);
    EXPECT_EQ(actions[1].style, VELDialogActionStyleDestructive);
    controller->present();
  }
  // The block above released the test's own reference, so something else holds the controller
  // while the sheet is up.
  ASSERT_FALSE(weakController.expired());
  // No automatic cancel button on a phone.
  EXPECT_EQ(sheet->dialogView()->actions().size(), 3u);
  ui.run(1);
  ui.tap("CopyButton");
  EXPECT_EQ(handled, (std::vector<std::string>{"Copy"}));
  ASSERT_EQ(listener->heard.size(), 1u);
  EXPECT_EQ(listener->cancels, (std::vector<bool>{false}));
  // Choosing a real action is no cancel, and the controller goes as soon as it has reported.
  EXPECT_TRUE(weakController.expired());
  ui.run(1);
}

}  // namespace
