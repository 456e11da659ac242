/*
 * Checks the spinner, the shaded table cell and the text entry cell through their public state:
 * sizes, layer animations, colours and focus. Time moves only when a test runs the environment, so
 * animated changes are read after such a run. Only the text entry cell is tested in a window, as
 * its field has to become first responder.
 */
#include <gtest/gtest.h>

#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ShadedCell.h"
#include "App/Classes/UI/SpinnerView.h"
#include "App/Classes/UI/TextEntryCell.h"
#include "platform/ui/Window.h"
#include "tests/fixtures/UiTestEnvironment.h"

using platform::Size;
using platform::View;

namespace {

TEST(SpinnerViewTest, AnswersTheBackgroundImageSizeWhateverIsAsked) {
  kbtest::UiTestEnvironment ui;
  const auto large = View::make<SpinnerView>({}, SpinnerLayer::kTypeLarge);
  EXPECT_EQ(large->sizeThatFits({1, 1}), (Size{60, 60}));
  EXPECT_EQ(large->sizeThatFits({500, 500}), (Size{60, 60}));
  const auto small = View::make<SpinnerView>({}, SpinnerLayer::kTypeSmall);
  EXPECT_EQ(small->sizeThatFits({}), (Size{20, 20}));
}

TEST(SpinnerViewTest, TurnsTheMaskOnceAndStopsOnlyWhenTurning) {
  kbtest::UiTestEnvironment ui;
  const auto spinner = View::make<SpinnerView>({}, SpinnerLayer::kTypeLarge);
  const auto& mask = spinner->spinnerLayer()->maskLayer();
  // Stopping a spinner that never started must do nothing.
  spinner->stopAnimating();
  EXPECT_FALSE(mask->hasAnimations());

  spinner->startAnimating();
  spinner->startAnimating();
  // The second start must not add another rotation on top of the running one.
  ASSERT_EQ(mask->animationKeys().size(), 1u);
  EXPECT_EQ(mask->animationKeys().front(), "transform.rotation");
  // Long enough for an animation with an end to finish and be removed.
  ui.run(10);
  EXPECT_TRUE(mask->hasAnimations()) << "turns for ever";

  spinner->stopAnimating();
  EXPECT_FALSE(spinner->isAnimating());
  EXPECT_FALSE(mask->hasAnimations());
}

TEST(SpinnerViewTest, LayoutFitsTheLayersToTheBounds) {
  kbtest::UiTestEnvironment ui;
  const auto spinner = View::make<SpinnerView>({}, SpinnerLayer::kTypeLarge);
  spinner->sizeToFit();
  spinner->layoutIfNeeded();
  // The spinner layer follows the view's bounds, and the mask inside it has to take the same 60 by
  // 60.
  EXPECT_EQ(spinner->spinnerLayer()->frame(), spinner->bounds());
  EXPECT_EQ(spinner->spinnerLayer()->maskLayer()->bounds().size, (Size{60, 60}));
}

using SpinnerLayerDeathTest = ::testing::Test;

// The suite's name ends in DeathTest so that the test framework runs it before the ordinary
// suites. The call runs in a child process, which has to die with this message on its error
// output.
TEST_F(SpinnerLayerDeathTest, UnknownTypeIsAProgrammingError) {
  EXPECT_DEATH(SpinnerLayer::create(2), "Unknown spinner type 2");
}

TEST(ShadedCellTest, TheLastOfHighlightAndSelectionDecidesTheShade) {
  kbtest::UiTestEnvironment ui;
  const auto cell =
      View::make<ShadedCell>({0, 0, 320, 44}, platform::TableViewCellStyle::Default, "Cell");
  const auto background = cell->backgroundView();
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->superview(), cell->contentView());
  // First among the subviews, so the cell's other content is drawn over the shade.
  EXPECT_EQ(cell->contentView()->subviews().front(), background);
  EXPECT_EQ(background->backgroundColor(), AppBackgroundColor());

  cell->setHighlighted(true, false);
  cell->setSelected(true, false);
  EXPECT_EQ(background->backgroundColor(), AppShadedCellColor());

  // The cell is still selected here, yet the plain colour returns: the latest call decides, and
  // the two states are not combined.
  cell->setHighlighted(false, false);
  EXPECT_EQ(background->backgroundColor(), AppBackgroundColor());

  cell->setSelected(true, true);
  // This selection is animated, so the colour is read after the animation has had time to end.
  ui.run(0.3);
  EXPECT_EQ(background->backgroundColor(), AppShadedCellColor());
}

TEST(TextEntryCellTest, FieldFillsTheRowAndSelectionStartsEditing) {
  kbtest::UiWindowTestEnvironment ui;
  const auto cell = std::dynamic_pointer_cast<TextEntryCell>(
      TextEntryCellClass::shared().makeCell(platform::TableViewCellStyle::Subtitle, "Entry"));
  ASSERT_NE(cell, nullptr);
  // The cell was asked for as Subtitle; its class makes it in the Default style all the same.
  EXPECT_EQ(cell->style(), platform::TableViewCellStyle::Default);
  EXPECT_EQ(cell->selectionStyle(), platform::TableViewCellSelectionStyle::None);
  // The label is taken out of the cell, which leaves the row to the text field.
  EXPECT_EQ(cell->textLabel()->superview(), nullptr);
  EXPECT_EQ(cell->textField()->returnKeyType(), platform::ReturnKeyType::Done);

  ui.window->addSubview(cell);
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->textField()->frame(), (platform::Rect{10, 10, 300, 26}));

  // Selecting the row is enough to put the cursor in the field; no tap on the field itself is
  // needed.
  cell->setSelected(true, false);
  EXPECT_TRUE(cell->textField()->isFirstResponder());
}

}  // namespace
