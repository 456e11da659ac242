/*
 * Builds album rows through a shared class object and moves the base cell's own picture and labels
 * after the base layout has run. The check mark sits inside the accessory view, and its hidden
 * flag is the row's checked state, so there is no second flag to keep in step.
 */
#include "idle-screen/UI/HalcrestAlbumTableViewCell.h"

#include <algorithm>

#include "App/Classes/UI/AppResources.h"
#include "idle-screen/UI/HalcrestSettingsResources.h"
#include "platform/ui/ImageView.h"

const HalcrestAlbumTableViewCellClass& HalcrestAlbumTableViewCellClass::shared() {
  static const HalcrestAlbumTableViewCellClass metadata;
  return metadata;
}

std::shared_ptr<platform::TableViewCell> HalcrestAlbumTableViewCellClass::makeCell(
    platform::TableViewCellStyle /*style*/, std::string reuseIdentifier) const {
  // The requested style is ignored; 320 is a starting width, since layoutSubviews works from the
  // real bounds.
  return platform::View::make<HalcrestAlbumTableViewCell>(
      {0, 0, 320, platform::TableViewCell::kDefaultHeight}, std::move(reuseIdentifier));
}

HalcrestAlbumTableViewCell::HalcrestAlbumTableViewCell(std::string reuseIdentifier)
    : TableViewCell(platform::TableViewCellStyle::Subtitle, std::move(reuseIdentifier)) {}

void HalcrestAlbumTableViewCell::setUp(const platform::Rect& frame) {
  // The mark is made here and not in the constructor, so isChecked and setChecked need setUp to
  // have run.
  TableViewCell::setUp(frame);
  // The table shows every accessory, so the mark is hidden inside one.
  auto strip = platform::View::make<platform::View>({0, 0, kCheckmarkWidth, kImageHeight});
  checkmark_ = halcrestSettingsImageView("list_checkmark");
  checkmark_->setFrame(strip->bounds());
  checkmark_->setContentMode(platform::ViewContentMode::Center);
  checkmark_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                  platform::AutoresizingFlexibleHeight);
  strip->addSubview(checkmark_);
  setAccessoryView(strip);
}

bool HalcrestAlbumTableViewCell::isChecked() const {
  return !checkmark_->isHidden();
}

void HalcrestAlbumTableViewCell::setChecked(bool checked) {
  checkmark_->setHidden(!checked);
}

void HalcrestAlbumTableViewCell::layoutSubviews() {
  // The base goes first because the vertical positions it gives the picture and labels are kept
  // below.
  TableViewCell::layoutSubviews();
  const float width = bounds().size.width;
  auto image = imageView()->frame();
  imageView()->setFrame({width - kImageWidth, image.origin.y, kImageWidth, kImageHeight});
  for (const auto& label : {textLabel(), detailTextLabel()}) {
    auto frame = label->frame();
    // A 320 wide row leaves the labels 320 - 80 - 45 = 195 less the padding.
    frame.origin.x = kCheckmarkWidth;
    // Clear of the picture at the right.
    frame.size.width = std::max(0.0F, width - kImageWidth - kCheckmarkWidth - kPadding);
    label->setFrame(frame);
  }
  if (accessoryView()) accessoryView()->setFrame({0, 0, kCheckmarkWidth, kImageHeight});
}
