#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "ui-toolkit/common/VELButton.h"

// The network a set-up device is on and its address, with the button that makes it forget the
// network.
class SettingsWiFiView : public platform::View {
 public:
  static constexpr const char* kForgetIdentifier = "SettingsForgetNetworkButton";

  SettingsWiFiView() = default;

  const std::shared_ptr<platform::Label>& networkSSIDLabel() const { return networkSSIDLabel_; }
  const std::shared_ptr<platform::Label>& ipAddressLabel() const { return ipAddressLabel_; }
  const std::shared_ptr<VELButton>& forgetNetworkButton() const { return forgetNetworkButton_; }

  void layoutSubviews() override;

 protected:
  void didSetUp() override;

 private:
  std::shared_ptr<platform::Label> networkSSIDTitleLabel_;
  std::shared_ptr<platform::Label> ipAddressTitleLabel_;
  std::shared_ptr<platform::Label> networkSSIDLabel_;
  std::shared_ptr<platform::Label> ipAddressLabel_;
  std::shared_ptr<VELButton> forgetNetworkButton_;
};
