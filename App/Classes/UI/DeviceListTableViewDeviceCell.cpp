/*
 * Draws a device row with its own labels and pictures in place of the built-in text label. setUp()
 * makes the views and sizes the pictures once; layoutSubviews() then places them from the right
 * edge inwards, using those sizes and freshly measured text heights. The style methods recolour
 * the texts and swap the status icon, and leave the frames alone.
 */
#include "App/Classes/UI/DeviceListTableViewDeviceCell.h"

#include <cmath>
#include <limits>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"

namespace {

constexpr float kDeviceCellMargin = 8;
constexpr float kLabelGap = 3;
constexpr float kNameFontSize = 22;

// Measured without limits, so the text isn't wrapped to a width. The layout uses just the height
// of the result; the widths come from the space left in the row.
platform::Size fittingSize(const platform::View& view) {
  constexpr float kUnbounded = std::numeric_limits<float>::max();
  return view.sizeThatFits({kUnbounded, kUnbounded});
}

// Sized here because layoutSubviews() reads the picture's size back from its frame.
std::shared_ptr<platform::ImageView> imageViewSizedToFit(const std::string& imageName) {
  auto imageView = platform::View::make<platform::ImageView>();
  imageView->setImage(AppImageNamed(imageName));
  imageView->sizeToFit();
  return imageView;
}

}  // namespace

DeviceListTableViewDeviceCell::DeviceListTableViewDeviceCell(std::string reuseIdentifier)
    : ShadedCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

void DeviceListTableViewDeviceCell::setUp(const platform::Rect& frame) {
  ShadedCell::setUp(frame);
  textLabel()->removeFromSuperview();

  nameLabel_ = platform::View::make<platform::Label>();
  nameLabel_->setFont(platform::Font::systemFont(kNameFontSize));
  nameLabel_->setBackgroundColor(platform::Color::clear());

  statusLabel_ = platform::View::make<platform::Label>();
  statusLabel_->setFont(AppTextFont());
  statusLabel_->setBackgroundColor(platform::Color::clear());
  statusLabel_->setText(AppLocalizedString("DEVICE_LIST_STATE_READY"));

  deviceImageView_ = imageViewSizedToFit("device_list_icon");
  disclosureIndicatorImageView_ = imageViewSizedToFit("list_arrow");
  statusImageView_ = imageViewSizedToFit("device_list_plix_icon");

  for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{
           nameLabel_, statusLabel_, deviceImageView_, disclosureIndicatorImageView_,
           statusImageView_}) {
    contentView()->addSubview(view);
  }
  // Gives the new labels their colours; a style applied before they existed would have skipped
  // them.
  applyUnshadedStyle();
}

void DeviceListTableViewDeviceCell::setDeviceName(const std::string& name) {
  nameLabel_->setText(name);
  setNeedsLayout();
}

// Each piece is placed from the one before it, so the order matters. In a row 320 wide with an
// arrow 10 wide and a picture 40 wide, the arrow starts at 302 and the picture at 254. The name
// runs from 8 to 246, a margin short of the picture.
void DeviceListTableViewDeviceCell::layoutSubviews() {
  ShadedCell::layoutSubviews();
  const float width = bounds().size.width;

  const auto arrowSize = disclosureIndicatorImageView_->frame().size;
  const platform::Rect arrow{width - kDeviceCellMargin - arrowSize.width,
                             std::round((kRowHeight - arrowSize.height) / 2), arrowSize.width,
                             arrowSize.height};
  disclosureIndicatorImageView_->setFrame(arrow);

  const auto pictureSize = deviceImageView_->frame().size;
  const platform::Rect picture{arrow.minX() - kDeviceCellMargin - pictureSize.width,
                               std::round(arrow.midY() - pictureSize.height / 2), pictureSize.width,
                               pictureSize.height};
  deviceImageView_->setFrame(picture);

  const auto nameSize = fittingSize(*nameLabel_);
  const auto statusSize = fittingSize(*statusLabel_);
  // Name, gap and status are centred as one block: heights of 26 and 17 make 46. Rounding puts the
  // top on a whole coordinate.
  const float block = nameSize.height + kLabelGap + statusSize.height;
  const platform::Rect name{kDeviceCellMargin, std::round((kRowHeight - block) / 2),
                            picture.minX() - 2 * kDeviceCellMargin, nameSize.height};
  nameLabel_->setFrame(name);

  const auto iconSize = statusImageView_->frame().size;
  // Makes room for the icon on the left and ends level with the name. With an icon 12 wide and a
  // name 238 wide, the status starts at 28, is 218 wide and ends at 246.
  const platform::Rect status{iconSize.width + 2 * kDeviceCellMargin, name.maxY() + kLabelGap,
                              name.size.width - iconSize.width - kDeviceCellMargin,
                              statusSize.height};
  statusLabel_->setFrame(status);
  statusImageView_->setFrame({kDeviceCellMargin, std::round(status.midY() - iconSize.height / 2),
                              iconSize.width, iconSize.height});
}

void DeviceListTableViewDeviceCell::applyShadedStyle() {
  ShadedCell::applyShadedStyle();
  // The labels and the icon are made together in setUp(), so this one check covers all three when
  // a style is applied earlier.
  if (!nameLabel_) return;
  nameLabel_->setTextColor(AppBackgroundColor());
  statusLabel_->setTextColor(AppBackgroundColor());
  statusImageView_->setImage(AppImageNamed("device_list_plix_icon_inv"));
}

void DeviceListTableViewDeviceCell::applyUnshadedStyle() {
  ShadedCell::applyUnshadedStyle();
  if (!nameLabel_) return;
  nameLabel_->setTextColor(platform::Color::black());
  statusLabel_->setTextColor(AppBodyTextColor());
  statusImageView_->setImage(AppImageNamed("device_list_plix_icon"));
}
