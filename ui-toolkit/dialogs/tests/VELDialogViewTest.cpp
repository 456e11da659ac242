/*
 * Checks how a dialog arranges itself: whether its buttons share a row, how wide it gets, where
 * its dividers run, and when icons and the checkbox appear. makeDialog puts a dialog set up for
 * two buttons a row into the fixture's window, and titles reads the button order back. The tests
 * size the dialog, force a layout and then read frames, because positions are not settled until
 * layoutIfNeeded has run. Taps go through the fixture, which finds buttons by their identifiers.
 */
#include "ui-toolkit/dialogs/VELDialogView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/gfx/GraphicsContext.h"
#include "ui-toolkit/dialogs/tests/VELDialogTestSupport.h"

using namespace platform;

namespace {

// A button to add. The default style lets a case write just a title for an ordinary button and
// spell out the style for the cancel button.
struct Added {
  std::string title;
  std::int32_t style = VELDialogActionStyleNormal;
};

// Adds the buttons in the order given, without identifiers and with empty actions, so these
// dialogs serve for layout and not for taps by name. The frame is a starting value that tests
// replace with sizeToFit or setFrame.
std::shared_ptr<VELDialogView> makeDialog(View& parent, const std::vector<Added>& buttons) {
  const auto dialog = View::make<VELDialogView>(Rect{16, 100, 288, 300});
  parent.addSubview(dialog);
  dialog->setShouldDrawButtonDividers(true);
  // With these two settings two buttons may share a row in portrait, and three may in landscape.
  dialog->setHorizontalAlignmentForButtonsInLandscape(true);
  dialog->setNumberOfHorizontallyAlignedButtons(2);
  dialog->titleLabel()->setText("A question");
  for (const auto& button : buttons) {
    dialog->addTitle(button.title, button.style, std::nullopt, VELDialogView::Action());
  }
  return dialog;
}

// Follows the dialog's own order, which can differ from the order of adding: Delete then Cancel
// reads back as Cancel, Delete in a row. A button without a title gives an empty string, so the
// list keeps one entry per action.
std::vector<std::string> titles(const VELDialogView& dialog) {
  std::vector<std::string> result;
  for (const auto& action : dialog.actions()) {
    result.push_back(action.button->currentTitle().value_or(""));
  }
  return result;
}

// A plain square is enough, as the test that uses it asks whether a button has an image and not
// what it shows.
std::shared_ptr<const Image> icon() {
  const auto context = GraphicsContext::createBitmap({10, 10}, false, 2);
  context->setFillColor(Color::black());
  context->fillRect({0, 0, 10, 10});
  return context->makeImage();
}

// Order depends on the arrangement: the cancel button comes first in a row and last in a column,
// wherever it was added. "Twelve chars" still fits its 103 points; "Thirteen char" is one
// character longer and sends both buttons into a column.
TEST(VELDialogViewTest, ButtonsGoInOneRowOnlyWhenTheirCountAndTitlesAllowIt) {
  const Added cancel{"Cancel", VELDialogActionStyleCancel};
  struct Case {
    std::string name;
    bool landscape;
    std::vector<Added> buttons;
    // Whether one row is expected; it also selects which frame checks run below.
    bool row;
    std::vector<std::string> order;
  };
  // At 288 points, less the two buttons' vertical dividers, two buttons have 286 / 2 - 40 = 103
  // points for a title: 12 characters.
  const std::vector<Case> cases{
      {"two short, cancel last", false, {{"Delete"}, cancel}, true, {"Cancel", "Delete"}},
      {"two short, cancel first", false, {cancel, {"Delete"}}, true, {"Cancel", "Delete"}},
      {"twelve characters", false, {{"Twelve chars"}, cancel}, true, {"Cancel", "Twelve chars"}},
      {"thirteen characters",
       false,
       {{"Thirteen char"}, cancel},
       false,
       {"Thirteen char", "Cancel"}},
      {"three, cancel first",
       false,
       {cancel, {"Save"}, {"Discard"}},
       false,
       {"Save", "Discard", "Cancel"}},
      // The narrowest dialog, 288 less three dividers, leaves 285 / 3 - 40 = 55 points a title.
      {"three in landscape", true, {{"Save"}, {"Keep"}, cancel}, true, {"Cancel", "Save", "Keep"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    veltest::DialogFixture ui;
    // Done before the dialog is sized, because the limit on buttons in a row depends on the
    // orientation: three buttons are stacked in portrait.
    if (c.landscape) ui.driver.rotate(InterfaceOrientation::LandscapeLeft);
    const auto dialog = makeDialog(*ui.window, c.buttons);
    dialog->sizeToFit();
    dialog->layoutIfNeeded();
    EXPECT_EQ(dialog->shouldLayoutButtonsHorizontally(), c.row);
    EXPECT_EQ(titles(*dialog), c.order);
    const auto& actions = dialog->actions();
    // Starts at 1 because a button is compared with the one before it.
    for (std::size_t index = 1; index < actions.size(); ++index) {
      const Rect previous = actions[index - 1].button->frame();
      const Rect frame = actions[index].button->frame();
      if (c.row) {
        EXPECT_EQ(frame.minY(), previous.minY());
        // Each button is followed by its vertical divider.
        EXPECT_EQ(frame.minX(), previous.maxX() + 1);
        // The dividers between the buttons come off first and the rest is shared in whole points:
        // two buttons at a width of 288 get floor(287 / 2) = 143 each.
        EXPECT_EQ(frame.width(),
                  std::floor((dialog->bounds().width() - static_cast<float>(actions.size() - 1)) /
                             static_cast<float>(actions.size())));
      } else {
        // Strictly below, not touching, which leaves room for a horizontal divider between the
        // two.
        EXPECT_GT(frame.minY(), previous.maxY());
        EXPECT_EQ(frame.width(), dialog->bounds().width());
      }
    }
  }
}

// Runs one dialog through several widths to show that no divider keeps an earlier one. Nothing
// here calls setNeedsLayout, so the change of frame itself has to request the layout.
TEST(VELDialogViewTest, ADialogLaidOutAtAnotherWidthHasItsDividersSpanTheNewWidth) {
  struct Case {
    std::string name;
    std::vector<Added> buttons;
  };
  const std::vector<Case> cases{
      {"two in a row", {{"Forget"}, {"Cancel", VELDialogActionStyleCancel}}},
      {"three one per line", {{"Save"}, {"Discard"}, {"Cancel", VELDialogActionStyleCancel}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    veltest::DialogFixture ui;
    const auto dialog = makeDialog(*ui.window, c.buttons);
    // Wider, back, and narrower than the dialog ever was.
    for (const float width : {288.0f, 448.0f, 288.0f, 240.0f}) {
      SCOPED_TRACE(width);
      dialog->setFrame({16, 100, width, 300});
      dialog->layoutIfNeeded();
      // Counted so that the loop cannot pass by skipping all the dividers.
      int shown = 0;
      for (const auto& action : dialog->actions()) {
        const auto& divider = action.horizontalDivider;
        // An action may have no divider, or hold one that the current arrangement leaves out of
        // the view tree. Neither has a frame worth checking.
        if (!divider || !divider->superview()) continue;
        ++shown;
        EXPECT_EQ(divider->frame().minX(), 0);
        EXPECT_EQ(divider->frame().width(), width);
        // The divider's first subview must be resized too, or a divider of the right width would
        // still hold a line of the old one.
        EXPECT_EQ(divider->subviews().front()->frame().width(), width);
      }
      // A row of two has a single divider across the dialog, and three stacked buttons have one
      // each.
      EXPECT_EQ(shown, dialog->shouldLayoutButtonsHorizontally() ? 1 : 3);
    }
  }
}

// Images are shown on all buttons or on none. Plain has no icon, so the images already set on Edit
// and Print are removed, and Copy, added later with an icon, gets none either.
TEST(VELDialogViewTest, OneButtonWithoutIconTakesTheIconsOffEveryButton) {
  veltest::DialogFixture ui;
  const auto dialog = View::make<VELDialogView>(Rect{0, 0, 288, 200});
  dialog->addTitle("Edit", icon(), VELDialogActionStyleNormal, std::nullopt, {}, true, {});
  dialog->addTitle("Print", icon(), VELDialogActionStyleNormal, std::nullopt, {}, true, {});
  EXPECT_TRUE(dialog->showActionImages());
  // Checked before Plain is added, so that the nulls at the end are known to come from a removal.
  EXPECT_NE(dialog->actions()[1].button->imageForState(ControlStateNormal), nullptr);
  dialog->addTitle("Plain", VELDialogActionStyleNormal, std::nullopt, {});
  dialog->addTitle("Copy", icon(), VELDialogActionStyleNormal, std::nullopt, {}, true, {});
  EXPECT_FALSE(dialog->showActionImages());
  for (const auto& action : dialog->actions()) {
    EXPECT_EQ(action.button->imageForState(ControlStateNormal), nullptr);
  }
}

TEST(VELDialogViewTest, ButtonsLookByTheirStyleAndAPressRunsTheirBlock) {
  veltest::DialogFixture ui;
  const auto dialog = makeDialog(*ui.window, {});
  std::vector<std::string> pressed;
  dialog->addTitle("Normal", VELDialogActionStyleNormal, std::string("normal"),
                   [&] { pressed.push_back("normal"); });
  dialog->addTitle("Default", VELDialogActionStyleDefault, std::string("default"),
                   [&] { pressed.push_back("default"); });
  dialog->addTitle("Destroy", VELDialogActionStyleDestructive, std::string("destroy"), {});
  const auto& actions = dialog->actions();
  // A normal button uses the dialog's own font and a default one does not, while a destructive one
  // stands out by its title colour.
  EXPECT_EQ(actions[0].button->titleLabel()->font(), dialog->dialogButtonFont());
  EXPECT_NE(actions[1].button->titleLabel()->font(), dialog->dialogButtonFont());
  EXPECT_EQ(actions[1].button->titleLabel()->font().pointSize(), 16);
  EXPECT_NE(actions[2].button->titleColorForState(ControlStateNormal),
            actions[0].button->titleColorForState(ControlStateNormal));
  // Height 48 around the 19.2-point line: 14 above, 15 below.
  EXPECT_EQ(actions[0].button->contentEdgeInsets(), (EdgeInsets{14, 20, 15, 20}));

  // The buttons need their frames before they can be tapped.
  dialog->sizeToFit();
  dialog->layoutIfNeeded();
  ui.tap("default");
  ui.tap("destroy");  // no block: nothing
  ui.tap("normal");
  // The list follows the order of the taps, not the order of adding, and the destructive button
  // leaves no entry.
  EXPECT_EQ(pressed, (std::vector<std::string>{"default", "normal"}));
}

TEST(VELDialogViewTest, TheCheckboxShowsOnlyWhileItHasATitle) {
  veltest::DialogFixture ui;
  const auto dialog = makeDialog(*ui.window, {{"OK"}});
  const auto& checkbox = dialog->checkboxButton();
  // setNeedsLayout forces a pass even if sizeToFit leaves the frame as it was, so the checks do
  // not depend on a title change requesting one.
  const auto layOut = [&] {
    dialog->sizeToFit();
    dialog->setNeedsLayout();
    dialog->layoutIfNeeded();
  };
  layOut();
  EXPECT_TRUE(checkbox->isHidden());

  checkbox->setTitle(std::string("Do not ask again"), ControlStateNormal);
  layOut();
  EXPECT_FALSE(checkbox->isHidden());
  ui.tap(VELDialogView::kCheckboxAutomationIdentifier);
  EXPECT_TRUE(checkbox->isSelected());

  // The checkbox was selected by the tap above, yet it must hide: the title decides, not the
  // selection.
  checkbox->setTitle(std::nullopt, ControlStateNormal);
  layOut();
  EXPECT_TRUE(checkbox->isHidden());
}

// A fitted dialog is 288 wide on a phone in portrait and 416 on a phone in landscape or on a pad.
// One that is not fitted takes the phone's full 320.
TEST(VELDialogViewTest, DialogWidthsByDeviceAndOrientation) {
  struct Case {
    std::string name;
    PlatformProfile profile;
    bool landscape;
    bool fit;
    float width;
  };
  const std::vector<Case> cases{
      {"phone portrait", PlatformProfile::phone(), false, true, 288},
      {"phone landscape", PlatformProfile::phone(), true, true, 416},
      {"pad", PlatformProfile::pad(), false, true, 416},
      {"not fitted", PlatformProfile::phone(), false, false, 320},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    veltest::DialogFixture ui(c.profile);
    if (c.landscape) ui.driver.rotate(InterfaceOrientation::LandscapeLeft);
    const auto dialog = makeDialog(*ui.window, {});
    dialog->setFitDialogToContents(c.fit);
    EXPECT_EQ(dialog->dialogWidth(), c.landscape && !c.fit ? 568 : c.width);
  }
}

// One short button stays at the least width, 288. A subtitle of 6000 characters makes the dialog
// wider, but at most 768 - 32 = 736. The exact width is left open; the test fixes its bounds.
TEST(VELDialogViewTest, OnAPadTheWidthSearchStaysBetweenTheNarrowestAndTheScreen) {
  veltest::DialogFixture ui(PlatformProfile::pad());
  const auto shortDialog = makeDialog(*ui.window, {{"OK"}});
  EXPECT_EQ(shortDialog->sizeThatFits({768, 1024}).width, 288);

  const auto tallDialog = makeDialog(*ui.window, {{"OK"}});
  tallDialog->subtitleLabel()->setText(std::string(6000, 'x'));
  const Size tall = tallDialog->sizeThatFits({768, 1024});
  EXPECT_GT(tall.width, 288);
  EXPECT_LE(tall.width, 768 - 32);
}

}  // namespace
