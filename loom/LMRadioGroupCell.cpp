/*
 * Fills the summary row from its radio group: title and selection style come from the group, the
 * detail text from the group's delegate. LMRadioGroupController runs the same update again after a
 * choice in the pushed list, so the update has to work on a cell that is already showing.
 */
#include "loom/LMRadioGroupCell.h"

#include "loom/LMRadioGroup.h"

const LMRadioGroupCellClass& LMRadioGroupCellClass::shared() {
  static const LMRadioGroupCellClass metadata;
  return metadata;
}

std::shared_ptr<platform::TableViewCell> LMRadioGroupCellClass::makeCell(
    platform::TableViewCellStyle style, std::string reuseIdentifier) const {
  return platform::View::make<LMRadioGroupCell>(
      {0, 0, 320, platform::TableViewCell::kDefaultHeight}, style, std::move(reuseIdentifier));
}

void LMRadioGroupCell::setUp(const platform::Rect& frame) {
  TableViewCell::setUp(frame);
  setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
}

void LMRadioGroupCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  textLabel()->setText("");
  // The detail label is checked for null, here and when filling, while the text label is taken as
  // present.
  if (detailTextLabel()) detailTextLabel()->setText("");
}

bool LMRadioGroupCell::shouldUpdateCellWithObject(const LMObjectPtr& object) {
  auto* group = dynamic_cast<LMRadioGroup*>(object.get());
  if (!group) return true;
  setSelectionStyle(group->tableViewCellSelectionStyle());
  textLabel()->setText(group->cellTitle().value_or(""));
  if (const auto delegate = group->delegate()) {
    // Without a selection the delegate is asked with kNoIdentifier. If it answers empty, the
    // detail text stays as it was, which on a reused cell is the blank set by prepareForReuse.
    if (auto text = delegate->radioGroupTextForIdentifier(*group, group->selectedIdentifier())) {
      if (detailTextLabel()) detailTextLabel()->setText(std::move(*text));
    }
  }
  return true;
}
