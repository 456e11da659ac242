/*
 * Fills a standard table cell from title and subtitle objects. The class object makes the cell,
 * setUp turns off its selection style, and each later use runs prepareForReuse to clear the old
 * content before shouldUpdateCellWithObject writes the new.
 */
#include "loom/LMTextCell.h"

#include "loom/LMSubtitleCellObject.h"

const LMTextCellClass& LMTextCellClass::shared() {
  static const LMTextCellClass metadata;
  return metadata;
}

std::shared_ptr<platform::TableViewCell> LMTextCellClass::makeCell(
    platform::TableViewCellStyle style, std::string reuseIdentifier) const {
  return platform::View::make<LMTextCell>({0, 0, 320, platform::TableViewCell::kDefaultHeight},
                                          style, std::move(reuseIdentifier));
}

void LMTextCell::setUp(const platform::Rect& frame) {
  TableViewCell::setUp(frame);
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
}

void LMTextCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  imageView()->setImage(nullptr);
  textLabel()->setText("");
  // The detail label can be null, so it is checked here and on update.
  if (detailTextLabel()) detailTextLabel()->setText("");
}

bool LMTextCell::shouldUpdateCellWithObject(const LMObjectPtr& object) {
  // The two casts are independent: an object that passes both fills the title, image and subtitle.
  // One that passes neither changes nothing, yet the update still reports true.
  if (const auto* titled = dynamic_cast<const LMTitleCellObject*>(object.get())) {
    textLabel()->setText(titled->title().value_or(""));
    imageView()->setImage(titled->image());
  }
  if (const auto* subtitled = dynamic_cast<const LMSubtitleCellObject*>(object.get())) {
    if (detailTextLabel()) detailTextLabel()->setText(subtitled->subtitle().value_or(""));
  }
  return true;
}
