/*
 * Exercises form elements together with the cells that show them. An element holds the value, the
 * cell factory makes the matching cell and fills its control, and a control event carries the
 * user's change back into the element and then on to an optional target. The tests play the user
 * by setting a control and sending its event, then read the element and the tags the target
 * recorded. They also cover cell reuse, layout and looking up an element in a table model.
 */
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "loom/LMCellFactory.h"
#include "loom/LMDatePickerFormElement.h"
#include "loom/LMDatePickerFormElementCell.h"
#include "loom/LMSegmentedControlFormElement.h"
#include "loom/LMSegmentedControlFormElementCell.h"
#include "loom/LMSliderFormElement.h"
#include "loom/LMSliderFormElementCell.h"
#include "loom/LMSwitchFormElement.h"
#include "loom/LMSwitchFormElementCell.h"
#include "loom/LMTableViewModel.h"
#include "loom/LMTextInputFormElement.h"
#include "loom/LMTextInputFormElementCell.h"
#include "loom/tests/LoomTestSupport.h"
#include "platform/ui/TableView.h"

namespace {

// A screen that records the controls whose changes it hears of.
class Settings : public platform::Responder, public std::enable_shared_from_this<Settings> {
 public:
  void changed(platform::Control& control) { tags.push_back(control.tag()); }
  std::vector<std::int32_t> tags;

 protected:
  // shared_from_this needs an object already owned by a shared_ptr, which is why these responders
  // are created with make_shared.
  std::shared_ptr<platform::Responder> responderPointer() override { return shared_from_this(); }
};

// A valid, living responder that lacks the changed method, for the case where a target exists but
// cannot answer the selector.
class Unrelated : public platform::Responder, public std::enable_shared_from_this<Unrelated> {
 protected:
  std::shared_ptr<platform::Responder> responderPointer() override { return shared_from_this(); }
};

class LMFormElementTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, and ui is declared before table, so the window exists
  // by the time the table is added to it.
  LMFormElementTest() { ui.window->addSubview(table); }

  template <class Cell>
  std::shared_ptr<Cell> cellFor(const LMObjectPtr& element) {
    // The factory picks the cell class from the element, and the cast confirms the choice: a cell
    // of another class gives null and fails the expectation.
    auto cell = std::dynamic_pointer_cast<Cell>(LMCellFactory::classCellForObject(*table, element));
    EXPECT_NE(cell, nullptr);
    return cell;
  }

  loomtest::UiFixture ui;
  std::shared_ptr<platform::TableView> table =
      platform::View::make<platform::TableView>({0, 0, 320, 480});
  std::shared_ptr<Settings> settings = std::make_shared<Settings>();
};

TEST_F(LMFormElementTest, CellsShowTheirElementOnceAndWriteChangesBack) {
  const auto element =
      LMSwitchFormElement::switchElementWithID(7, "Wi-Fi", true, settings, &Settings::changed);
  const auto cell = cellFor<LMSwitchFormElementCell>(element);
  EXPECT_TRUE(cell->switchControl()->isOn());
  EXPECT_EQ(cell->textLabel()->text(), "Wi-Fi");
  EXPECT_EQ(cell->tag(), 7);
  EXPECT_EQ(cell->switchControl()->tag(), 7);
  EXPECT_EQ(cell->selectionStyle(), platform::TableViewCellSelectionStyle::None);

  // Setting the control alone does not touch the element, which still holds true. That difference
  // lets the next lines show that offering the same element again returns false and does not
  // overwrite what the user has just switched.
  cell->switchControl()->setOn(false);
  EXPECT_FALSE(cell->shouldUpdateCellWithObject(element)) << "the element shown already";
  EXPECT_FALSE(cell->switchControl()->isOn()) << "the control is left alone";

  // The event, not the setter, writes the value back. The target then hears of it with the
  // control's tag, which is the element's ID 7.
  cell->switchControl()->sendActionsForControlEvents(platform::ControlEventValueChanged);
  EXPECT_FALSE(element->value());
  EXPECT_EQ(settings->tags, std::vector<std::int32_t>{7});

  // After reuse the same element shows again.
  cell->prepareForReuse();
  EXPECT_EQ(cell->textLabel()->text(), "");
  element->setValue(true);
  EXPECT_TRUE(cell->shouldUpdateCellWithObject(element));
  EXPECT_TRUE(cell->switchControl()->isOn());
}

TEST_F(LMFormElementTest, ChangesReachOnlyATargetThatAnswers) {
  const auto unrelated = std::make_shared<Unrelated>();
  struct Case {
    const char* name;
    // Held weakly, so a case does not own its target; the empty one stands for no target at all.
    std::weak_ptr<platform::Responder> target;
    LMFormChangeAction::Selector selector;
  };
  const std::vector<Case> cases = {
      {"no target", {}, &Settings::changed},
      {"a target without the method", unrelated, &Settings::changed},
      {"no selector", settings, {}},
  };
  // Writing the value back must not depend on notifying anyone: in each case the element takes the
  // 4, while settings records nothing.
  for (const auto& c : cases) {
    const auto element =
        LMSliderFormElement::sliderElementWithID(3, "Volume", 0.5f, 0, 10, c.target, c.selector);
    const auto cell = cellFor<LMSliderFormElementCell>(element);
    EXPECT_EQ(cell->sliderControl()->maximumValue(), 10) << c.name;
    cell->sliderControl()->setValue(4);
    cell->sliderControl()->sendActionsForControlEvents(platform::ControlEventValueChanged);
    EXPECT_EQ(element->value(), 4) << c.name;
  }
  EXPECT_TRUE(settings->tags.empty());
}

TEST_F(LMFormElementTest, TextFollowsEveryKeystroke) {
  const auto element =
      LMTextInputFormElement::passwordInputElementWithID(1, "Password", std::nullopt);
  const auto cell = cellFor<LMTextInputFormElementCell>(element);
  EXPECT_TRUE(cell->textField()->isSecureTextEntry());
  EXPECT_EQ(cell->textField()->placeholder(), "Password");
  EXPECT_EQ(cell->textLabel()->superview(), nullptr) << "no label";

  // The cell joins the window first, so that its field is in a window when asked to become first
  // responder.
  ui.window->addSubview(cell);
  ASSERT_TRUE(cell->textField()->becomeFirstResponder());
  // No event is sent by hand here: inserting and deleting text in the field already update the
  // element after every change.
  cell->textField()->insertText("s");
  EXPECT_EQ(element->value(), "s");
  cell->textField()->insertText("e");
  EXPECT_EQ(element->value(), "se");
  cell->textField()->deleteBackward();
  EXPECT_EQ(element->value(), "s");

  cell->setFrame({0, 0, 320, 44});
  cell->layoutIfNeeded();
  const auto content = cell->contentView()->bounds();
  // The field fills the content view with a margin of 10 on every side, hence 20 less in width and
  // height.
  EXPECT_EQ(cell->textField()->frame(),
            platform::Rect(10, 10, content.width() - 20, content.height() - 20));
}

TEST_F(LMFormElementTest, SegmentsAreStringsAndImagesOnly) {
  // The integer is skipped, while the null image pointer still counts because its type is an
  // image. Four entries therefore give three segments, and "High" moves from index 2 to index 1.
  const std::vector<std::any> segments = {std::string("Low"), 42, std::string("High"),
                                          std::shared_ptr<const platform::Image>()};
  const auto element = LMSegmentedControlFormElement::segmentedControlElementWithID(
      2, "Quality", segments, 1, settings, &Settings::changed);
  const auto cell = cellFor<LMSegmentedControlFormElementCell>(element);
  const auto& control = *cell->segmentedControl();
  ASSERT_EQ(control.numberOfSegments(), 3);
  EXPECT_EQ(control.titleForSegment(0), "Low");
  EXPECT_EQ(control.titleForSegment(1), "High");
  // The selected index counts the segments that were kept: 1 is "High" here, though entry 1 of the
  // input is the skipped 42.
  EXPECT_EQ(control.selectedSegmentIndex(), 1);

  cell->segmentedControl()->setSelectedSegmentIndex(0);
  cell->segmentedControl()->sendActionsForControlEvents(platform::ControlEventValueChanged);
  EXPECT_EQ(element->selectedIndex(), 0);
  EXPECT_EQ(settings->tags, std::vector<std::int32_t>{2});
  // The control itself outlives the reuse, so the reference taken above stays valid; only its
  // segments are removed.
  cell->prepareForReuse();
  EXPECT_EQ(control.numberOfSegments(), 0);
}

TEST_F(LMFormElementTest, DatesShowByThePickersMode) {
  const auto element = LMDatePickerFormElement::datePickerElementWithID(
      4, "Timer", 0, platform::DatePickerMode::CountDownTimer, settings, &Settings::changed);
  const auto cell = cellFor<LMDatePickerFormElementCell>(element);
  EXPECT_EQ(cell->dateField()->text(), "0 minutes");
  // The picker is the field's input view, so it appears in place of a keyboard when the field is
  // edited.
  EXPECT_EQ(cell->dateField()->inputView(), cell->datePicker());

  // 5400 seconds are one hour of 3600 and 1800 left over, which is 30 minutes. A duration under an
  // hour uses the other wording, as with "0 minutes" above.
  cell->datePicker()->setCountDownDuration(5400);
  cell->datePicker()->sendActionsForControlEvents(platform::ControlEventValueChanged);
  EXPECT_EQ(cell->dateField()->text(), "1 hours, 30 min");
  EXPECT_EQ(cell->dumbDateField()->text(), "1 hours, 30 min");
  EXPECT_EQ(settings->tags, std::vector<std::int32_t>{4});

  // Typing never changes the date; editing swaps in the stand-in.
  EXPECT_EQ(cell->textFieldShouldChangeCharacters(*cell->dateField(), {}, "x"), false);
  // The delegate methods are called directly, so the swap of the two fields is tested without
  // starting a real editing session.
  EXPECT_EQ(cell->textFieldShouldBeginEditing(*cell->dateField()), true);
  EXPECT_TRUE(cell->dateField()->isHidden());
  EXPECT_FALSE(cell->dumbDateField()->isHidden());
  cell->textFieldDidEndEditing(*cell->dateField());
  EXPECT_FALSE(cell->dateField()->isHidden());
  EXPECT_TRUE(cell->dumbDateField()->isHidden());

  // No target is given, and the picked date must still reach the element. Dates are in seconds, so
  // these are day 365 and later day 400. The text is only checked for not being empty, not for its
  // wording.
  const auto dated = LMDatePickerFormElement::datePickerElementWithID(
      5, "Day", 86400 * 365, platform::DatePickerMode::Date);
  const auto dateCell = cellFor<LMDatePickerFormElementCell>(dated);
  EXPECT_FALSE(dateCell->dateField()->text().empty());
  EXPECT_EQ(dateCell->datePicker()->date(), 86400 * 365);
  dateCell->datePicker()->setDate(86400 * 400);
  dateCell->datePicker()->sendActionsForControlEvents(platform::ControlEventValueChanged);
  EXPECT_EQ(dated->date(), 86400 * 400);
}

TEST_F(LMFormElementTest, SwitchSitsAtTheRightEdge) {
  const auto cell =
      cellFor<LMSwitchFormElementCell>(LMSwitchFormElement::switchElementWithID(1, "On", false));
  cell->setFrame({0, 0, 320, 44});
  cell->layoutIfNeeded();
  const auto content = cell->contentView()->frame();
  const auto control = cell->switchControl()->frame();
  // The gap that centres the switch vertically is also its distance from the right edge. It is
  // floored to whole points: a 27 point switch in a 44 point content view would get 8, not 8.5.
  const float y = std::floor((content.height() - control.height()) * 0.5f);
  EXPECT_EQ(control.minY(), y);
  EXPECT_EQ(control.maxX(), content.width() - y);
  // The label takes what is left after its own start 10 points in, the switch, the gap y at the
  // right and 10 points between label and switch.
  EXPECT_EQ(cell->textLabel()->frame().width(),
            content.width() - (content.minX() + 10) - control.width() - y - 10);
}

TEST_F(LMFormElementTest, ModelsFindElementsByIdentifier) {
  const auto wifi = LMSwitchFormElement::switchElementWithID(7, "Wi-Fi", true);
  const LMTableViewModel model(
      LMSectionedArray{"Network", LMTextInputFormElement::textInputElementWithID(1, "Name", "x"),
                       wifi},
      {});
  EXPECT_EQ(model.elementWithID(7), wifi);
}

}  // namespace
