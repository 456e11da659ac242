/*
 * Shows a date element and carries the user's choice back to it. Updating the cell copies mode and
 * date into the picker, and the text is then derived from the picker, not from the element. A
 * picker change runs the other way: new text, then the element's date, then the change action. Two
 * text fields share one place and one text, and the editing callbacks decide which of them is
 * visible.
 */
#include "loom/LMDatePickerFormElementCell.h"

#include <cmath>

#include "loom/LMDatePickerFormElement.h"
#include "platform/core/Bundle.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Format.h"

using platform::DatePickerMode;

const LMDatePickerFormElementCellClass& LMDatePickerFormElementCellClass::shared() {
  static const LMDatePickerFormElementCellClass metadata("LMDatePickerFormElementCell");
  return metadata;
}

void LMDatePickerFormElementCell::setUp(const platform::Rect& frame) {
  LMFormElementCell::setUp(frame);
  datePicker_ = platform::View::make<platform::DatePicker>();
  onControlEvents(*datePicker_, platform::ControlEventValueChanged,
                  &LMDatePickerFormElementCell::dateChanged);

  // shared_from_this() needs a cell already owned by a shared pointer, so this is done here; in
  // the constructor it would throw.
  const auto self = std::dynamic_pointer_cast<LMDatePickerFormElementCell>(shared_from_this());
  dateField_ = platform::View::make<platform::TextField>();
  dateField_->setFont(platform::Font::systemFont(16));
  dateField_->setBackgroundColor(platform::Color::clear());
  dateField_->setTextAlignment(platform::TextAlignment::Right);
  dateField_->setInputView(datePicker_);
  dateField_->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self));
  contentView()->addSubview(dateField_);

  dumbDateField_ = platform::View::make<platform::TextField>();
  dumbDateField_->setHidden(true);
  dumbDateField_->setEnabled(false);
  contentView()->addSubview(dumbDateField_);
}

void LMDatePickerFormElementCell::prepareForReuse() {
  LMFormElementCell::prepareForReuse();
  textLabel()->setText("");
  dateField_->setText("");
}

bool LMDatePickerFormElementCell::shouldUpdateCellWithObject(const LMObjectPtr& object) {
  // When the base refuses the object, the picker, fields and tags are left as they were.
  if (!LMFormElementCell::shouldUpdateCellWithObject(object)) return false;
  if (const auto* item = dynamic_cast<const LMDatePickerFormElement*>(element().get())) {
    textLabel()->setText(item->labelText().value_or(""));
    // The mode has to be set before showDate(), which reads it from the picker to choose the
    // text's form.
    datePicker_->setDatePickerMode(item->datePickerMode());
    datePicker_->setDate(item->date());
    showDate();
    datePicker_->setDate(item->date());
  }
  // The picker is the sender of the change action, so it carries the cell's tag for the target to
  // read.
  datePicker_->setTag(tag());
  dateField_->setTag(tag());
  // New text may have a new width, and the field is sized to its text only during layout.
  setNeedsLayout();
  return true;
}

void LMDatePickerFormElementCell::layoutSubviews() {
  LMFormElementCell::layoutSubviews();
  const auto content = contentView()->frame();
  dateField_->sizeToFit();
  const auto size = dateField_->frame().size;
  // In content 320 x 44, a field of 80 x 20 gets y = 12 and x = 235, leaving 5 at the right. The
  // label then gets 320 - 10 - 80 - 12 = 218, less the image allowance, when the content starts at
  // x 0; y serves as the gap between the two.
  const float y = std::floor((content.height() - size.height) * 0.5f);
  const platform::Rect field(content.width() - size.width - 5, y, size.width, size.height);
  dateField_->setFrame(field);
  dumbDateField_->setFrame(field);
  setLabelWidth(content.width() - (content.minX() + 10) - size.width - y - imageAllowance());
}

std::optional<bool> LMDatePickerFormElementCell::textFieldShouldBeginEditing(
    platform::TextField& /*field*/) {
  // The stand-in looks like the date field.
  dumbDateField_->setDelegate(
      std::dynamic_pointer_cast<LMDatePickerFormElementCell>(shared_from_this()));
  dumbDateField_->setFont(dateField_->font());
  dumbDateField_->setBackgroundColor(dateField_->backgroundColor());
  dumbDateField_->setTextAlignment(dateField_->textAlignment());
  dumbDateField_->setTextColor(dateField_->textColor());
  dateField_->setHidden(true);
  dumbDateField_->setHidden(false);
  return true;
}

void LMDatePickerFormElementCell::textFieldDidEndEditing(platform::TextField& /*field*/) {
  dateField_->setHidden(false);
  dumbDateField_->setHidden(true);
}

std::optional<bool> LMDatePickerFormElementCell::textFieldShouldChangeCharacters(
    platform::TextField& /*field*/, platform::TextRange /*range*/,
    std::string_view /*replacement*/) {
  // Refuses any edit, whatever its range or replacement; the date text is set by showDate().
  return false;
}

void LMDatePickerFormElementCell::dateChanged() {
  showDate();
  if (const auto item = std::dynamic_pointer_cast<LMDatePickerFormElement>(element())) {
    // The element is updated before the action is sent, so a target that reads it finds the new
    // date.
    item->setDate(datePicker_->date());
    item->didChange().send(*datePicker_);
  }
}

void LMDatePickerFormElementCell::showDate() {
  const auto text = dateText();
  dateField_->setText(text);
  dumbDateField_->setText(text);
}

std::string LMDatePickerFormElementCell::dateText() const {
  const auto mode = datePicker_->datePickerMode();
  if (mode == DatePickerMode::CountDownTimer) {
    const double duration = datePicker_->countDownDuration();
    const auto& bundle = platform::Bundle::main();
    if (duration == 0) return bundle.localizedString("0 minutes", "");
    // Both casts round down: 5400 seconds give 1 hour and (5400 - 3600) / 60 = 30 minutes, and a
    // remainder under a minute is dropped.
    const int hours = static_cast<int>(duration / 3600);
    const int minutes = static_cast<int>((duration - hours * 3600.0) / 60);
    return platform::format(bundle.localizedString("%d hours, %d min", ""), hours, minutes);
  }
  // Date mode asks for the date part only, Time for the time part only, and a combined mode for
  // both.
  const auto formatter = platform::DateFormatter::shortStyles(mode != DatePickerMode::Time,
                                                              mode != DatePickerMode::Date);
  return formatter ? formatter->stringFromDate(datePicker_->date()) : std::string();
}
