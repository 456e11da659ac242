/*
 * A table row whose content is a single text field. Set-up swaps the standard label for a field,
 * layout stretches it to the row's width, and selecting the row gives it the focus.
 */
#include "App/Classes/UI/TextEntryCell.h"

#include "App/Classes/UI/AppStyle.h"
#include "platform/ui/Label.h"

namespace {

constexpr float kEntryCellMargin = 10;
constexpr float kFieldHeight = 26;

}  // namespace

// The static is built on the first call and shared from then on.
const TextEntryCellClass& TextEntryCellClass::shared() {
  static const TextEntryCellClass metadata;
  return metadata;
}

// The width of 320 is a starting value; layoutSubviews follows the content view's actual width.
std::shared_ptr<platform::TableViewCell> TextEntryCellClass::makeCell(
    platform::TableViewCellStyle style, std::string reuseIdentifier) const {
  return platform::View::make<TextEntryCell>({0, 0, 320, platform::TableViewCell::kDefaultHeight},
                                             style, std::move(reuseIdentifier));
}

TextEntryCell::TextEntryCell(platform::TableViewCellStyle /*style*/, std::string reuseIdentifier)
    : TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// The base goes first, because setupView works with the label and content view.
void TextEntryCell::setUp(const platform::Rect& frame) {
  TableViewCell::setUp(frame);
  setupView();
}

void TextEntryCell::setupView() {
  textLabel()->removeFromSuperview();
  auto field = platform::View::make<platform::TextField>();
  field->setFont(AppSystemTextFont());
  field->setReturnKeyType(platform::ReturnKeyType::Done);
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setTextField(std::move(field));
}

// Null is allowed and leaves the row without a field; layout and selection both check for that.
void TextEntryCell::setTextField(std::shared_ptr<platform::TextField> field) {
  if (textField_) textField_->removeFromSuperview();
  textField_ = std::move(field);
  if (textField_) contentView()->addSubview(textField_);
  setNeedsLayout();
}

// A content view 320 wide gives a field 300 wide.
void TextEntryCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  if (!textField_) return;
  const float width = contentView()->bounds().size.width;
  textField_->setFrame(
      {kEntryCellMargin, kEntryCellMargin, width - 2 * kEntryCellMargin, kFieldHeight});
}

// Deselecting does not end the editing here.
void TextEntryCell::setSelected(bool selected, bool animated) {
  TableViewCell::setSelected(selected, animated);
  if (selected && textField_) textField_->becomeFirstResponder();
}
