#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "ui-toolkit/common/VELButton.h"

// The end of a set-up that found the device: its name in the title, the finish picture, a text
// and the learn-more button, centred as one stack.
class SetupDeviceSuccessfulView : public platform::ScrollView {
 public:
  static constexpr const char* kLearnMoreIdentifier = "SetupLearnMoreButton";

  explicit SetupDeviceSuccessfulView(std::string deviceName);

  const std::shared_ptr<VELButton>& learnMoreButton() const { return learnMoreButton_; }
  const std::shared_ptr<platform::TextView>& titleTextView() const { return textFirst_; }

  void layoutSubviews() override;

 protected:
  void didSetUp() override;

 private:
  std::string deviceName_;
  std::shared_ptr<platform::TextView> textFirst_;
  std::shared_ptr<platform::TextView> textSecond_;
  std::shared_ptr<platform::ImageView> deviceImageView_;
  std::shared_ptr<VELButton> learnMoreButton_;
};
