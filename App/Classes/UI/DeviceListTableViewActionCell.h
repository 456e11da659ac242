#pragma once

#include <memory>
#include <string>

#include "App/Classes/UI/ShadedCell.h"
#include "platform/gfx/Image.h"

// The add-device row of the device list: an image that changes with the shade, and the text in
// the accent colour (white while shaded).
class DeviceListTableViewActionCell : public ShadedCell {
 public:
  static constexpr const char* kReuseIdentifier = "AddDevice";

  DeviceListTableViewActionCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  const std::shared_ptr<const platform::Image>& unshadedImage() const { return unshadedImage_; }
  void setUnshadedImage(std::shared_ptr<const platform::Image> image);
  const std::shared_ptr<const platform::Image>& shadedImage() const { return shadedImage_; }
  void setShadedImage(std::shared_ptr<const platform::Image> image);

  void applyShadedStyle() override;
  void applyUnshadedStyle() override;

 private:
  bool isShaded() const { return isHighlighted() || isSelected(); }

  std::shared_ptr<const platform::Image> unshadedImage_;
  std::shared_ptr<const platform::Image> shadedImage_;
};
