/*
 * Declares a table row of fixed height that shares ownership of its two labels and three image
 * views. The accessors return const references to the pointers, so a caller can change what a part
 * shows but cannot swap the part for another. Layout and the two shading styles are overrides.
 */
#pragma once

#include <memory>
#include <string>

#include "App/Classes/UI/ShadedCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A device row of the device list: the name over a status line with its icon, the device
// picture and a disclosure arrow at the right.
class DeviceListTableViewDeviceCell : public ShadedCell {
 public:
  static constexpr const char* kReuseIdentifier = "DeviceCell";
  static constexpr float kRowHeight = 74;

  explicit DeviceListTableViewDeviceCell(std::string reuseIdentifier);
  void setUp(const platform::Rect& frame) override;

  void setDeviceName(const std::string& name);

  const std::shared_ptr<platform::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<platform::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<platform::ImageView>& deviceImageView() const { return deviceImageView_; }
  const std::shared_ptr<platform::ImageView>& disclosureIndicatorImageView() const {
    return disclosureIndicatorImageView_;
  }
  const std::shared_ptr<platform::ImageView>& statusImageView() const { return statusImageView_; }

  void layoutSubviews() override;
  void applyShadedStyle() override;
  void applyUnshadedStyle() override;

 private:
  // These five pointers start out null, so an accessor returns null until its part has been
  // assigned.
  std::shared_ptr<platform::Label> nameLabel_;
  std::shared_ptr<platform::Label> statusLabel_;
  std::shared_ptr<platform::ImageView> deviceImageView_;
  std::shared_ptr<platform::ImageView> disclosureIndicatorImageView_;
  std::shared_ptr<platform::ImageView> statusImageView_;
};
