/*
 * Keeps one picture per shade and swaps it together with the text colour when the base cell
 * changes shade. A setter stores its picture and puts it on the image view only if it belongs to
 * the shade the cell has now; the other waits for the next change, so the two can be set in either
 * order.
 */
#include "App/Classes/UI/DeviceListTableViewActionCell.h"

#include "App/Classes/UI/AppStyle.h"

DeviceListTableViewActionCell::DeviceListTableViewActionCell(platform::TableViewCellStyle style,
                                                             std::string reuseIdentifier)
    : ShadedCell(style, std::move(reuseIdentifier)) {}

void DeviceListTableViewActionCell::setUnshadedImage(std::shared_ptr<const platform::Image> image) {
  unshadedImage_ = std::move(image);
  if (imageView() && !isShaded()) imageView()->setImage(unshadedImage_);
}

void DeviceListTableViewActionCell::setShadedImage(std::shared_ptr<const platform::Image> image) {
  shadedImage_ = std::move(image);
  if (imageView() && isShaded()) imageView()->setImage(shadedImage_);
}

void DeviceListTableViewActionCell::applyShadedStyle() {
  ShadedCell::applyShadedStyle();
  if (!imageView()) return;
  imageView()->setImage(shadedImage_);
  textLabel()->setTextColor(AppBackgroundColor());
}

void DeviceListTableViewActionCell::applyUnshadedStyle() {
  ShadedCell::applyUnshadedStyle();
  if (!imageView()) return;
  imageView()->setImage(unshadedImage_);
  textLabel()->setTextColor(AppAccentColor());
}
