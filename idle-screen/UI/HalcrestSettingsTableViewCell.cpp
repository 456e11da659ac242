/*
 * Lays out a settings row with a free-length description under its title. setUp creates the
 * description label once; layoutSubviews then lets the base class place the standard parts, moves
 * them to the top and gives the description the space left over.
 */
#include "idle-screen/UI/HalcrestSettingsTableViewCell.h"

#include <algorithm>

#include "App/Classes/UI/AppStyle.h"
#include "platform/text/Font.h"

const HalcrestSettingsTableViewCellClass& HalcrestSettingsTableViewCellClass::shared() {
  static const HalcrestSettingsTableViewCellClass metadata;
  return metadata;
}

std::shared_ptr<platform::TableViewCell> HalcrestSettingsTableViewCellClass::makeCell(
    platform::TableViewCellStyle style, std::string reuseIdentifier) const {
  return platform::View::make<HalcrestSettingsTableViewCell>(
      {0, 0, 320, platform::TableViewCell::kDefaultHeight}, style, std::move(reuseIdentifier));
}

HalcrestSettingsTableViewCell::HalcrestSettingsTableViewCell(platform::TableViewCellStyle style,
                                                             std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void HalcrestSettingsTableViewCell::setUp(const platform::Rect& frame) {
  // The base class goes first, as the labels and content view used below come from it.
  TableViewCell::setUp(frame);
  descriptionLabel_ = platform::View::make<platform::Label>();
  descriptionLabel_->setNumberOfLines(0);
  descriptionLabel_->setBackgroundColor(platform::Color::clear());
  // Not every cell style has a detail label; without one the description keeps its default colour.
  if (detailTextLabel()) descriptionLabel_->setTextColor(detailTextLabel()->textColor());
  // Where the font is not installed, the label's default font stays.
  if (const auto font = platform::Font::withName("Helvetica Neue", 15)) {
    descriptionLabel_->setFont(*font);
  }
  contentView()->addSubview(descriptionLabel_);
}

void HalcrestSettingsTableViewCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // Title, value and accessory keep to the top, a line each, leaving the rest of the row to the
  // description.
  for (const auto& label : {textLabel(), detailTextLabel()}) {
    if (!label) continue;
    auto frame = label->frame();
    frame.origin.y = kTopMargin;
    // Measured at the width the base class chose, so only the height and the vertical place
    // change.
    frame.size.height = label->sizeThatFits({frame.size.width, 0}).height;
    label->setFrame(frame);
  }
  if (accessoryView()) {
    auto frame = accessoryView()->frame();
    frame.origin.y = kTopMargin;
    accessoryView()->setFrame(frame);
  }
  const auto content = contentView()->bounds();
  const auto title = textLabel()->frame();
  float right = content.size.width;
  if (accessoryView()) {
    // The accessory lies outside the content view, so its left edge is converted to content
    // coordinates before it limits the description.
    right =
        accessoryView()->convertRectToView(accessoryView()->bounds(), contentView().get()).origin.x;
  }
  // Older systems inset the labels less: the description makes up for it there.
  const float spacer = AppStatusBarOffset() > 0 ? kLegacyDescriptionSpacer : 0;
  // With the accessory's left edge at 280 and no spacer the width is 280 - 16 = 264. In a row 77
  // high with a title 20 high, the height is 77 - 20 - 16 = 41: the description runs from 28 to
  // 69, leaving 8 below, as above the title. Small rows are held at 0 rather than going negative.
  const float width = std::max(0.0F, right - kDescriptionMargin - spacer);
  const float height = std::max(0.0F, content.size.height - title.size.height - kDescriptionMargin);
  descriptionLabel_->setFrame(
      {title.origin.x + spacer, title.origin.y + title.size.height, width, height});
}
