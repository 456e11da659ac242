#pragma once

#include <memory>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "ui-toolkit/common/VELButton.h"

class DeviceScreenExampleView;

// Tells the user the device is only installing a software update: a title, an explanation, the
// TV picture with its loading indicator and the continue button.
class SetupDeviceUpdateOnlyView : public platform::ScrollView {
 public:
  static constexpr const char* kContinueIdentifier = "SetupContinueButton";

  SetupDeviceUpdateOnlyView() = default;

  const std::shared_ptr<VELButton>& continueButton() const { return continueButton_; }

  void layoutSubviews() override;

 protected:
  void didSetUp() override;

 private:
  std::shared_ptr<platform::TextView> textTitle_;
  std::shared_ptr<platform::TextView> textFirst_;
  std::shared_ptr<DeviceScreenExampleView> screenView_;
  std::shared_ptr<VELButton> continueButton_;
};
