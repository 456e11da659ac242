#pragma once

#include <memory>
#include <string>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "ui-toolkit/common/VELButton.h"

class DeviceScreenExampleView;

// The code to compare: an instruction with the code, a second instruction, the TV showing the
// code and the button for a code that differs.
class SetupDeviceVerifyCodeView : public platform::ScrollView {
 public:
  static constexpr const char* kWrongCodeIdentifier = "SetupWrongCodeButton";

  explicit SetupDeviceVerifyCodeView(std::string code);

  const std::string& code() const { return code_; }
  const std::shared_ptr<platform::TextView>& firstTextView() const { return textFirst_; }
  const std::shared_ptr<VELButton>& wrongCodeButton() const { return wrongCodeButton_; }

  void layoutSubviews() override;

 protected:
  void didSetUp() override;

 private:
  std::string code_;
  std::shared_ptr<platform::TextView> textFirst_;
  std::shared_ptr<platform::TextView> textSecond_;
  std::shared_ptr<DeviceScreenExampleView> deviceScreenView_;
  std::shared_ptr<VELButton> wrongCodeButton_;
};
