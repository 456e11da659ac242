#include "idle-screen/UI/HalcrestAlbumTableViewCell.h"

#include <algorithm>

const HalcrestAlbumTableViewCellClass& HalcrestAlbumTableViewCellClass::shared() {
  static const HalcrestAlbumTableViewCellClass metadata;
  return metadata;
}

std::shared_ptr<platform::TableViewCell> HalcrestAlbumTableViewCellClass::makeCell(
    platform::TableViewCellStyle /*style*/, std::string reuseIdentifier) const {
  return platform::View::make<HalcrestAlbumTableViewCell>(
      {0, 0, 320, platform::TableViewCell::kDefaultHeight}, std::move(reuseIdentifier));
}

HalcrestAlbumTableViewCell::HalcrestAlbumTableViewCell(std::string reuseIdentifier)
    : TableViewCell(platform::TableViewCellStyle::Subtitle, std::move(reuseIdentifier)) {}

void HalcrestAlbumTableViewCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const float width = bounds().size.width;
  auto image = imageView()->frame();
  imageView()->setFrame({width - kImageWidth, image.origin.y, kImageWidth, kImageHeight});
  for (const auto& label : {textLabel(), detailTextLabel()}) {
    auto frame = label->frame();
    frame.origin.x = kCheckmarkWidth;
    // Clear of the picture at the right.
    frame.size.width = std::max(0.0F, width - kImageWidth - kCheckmarkWidth - kPadding);
    label->setFrame(frame);
  }
  if (accessoryView()) accessoryView()->setFrame({0, 0, kCheckmarkWidth, kImageHeight});
}
