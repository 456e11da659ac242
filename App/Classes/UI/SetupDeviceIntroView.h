#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"

// The intro page of set-up: the device picture over its shadow, a title and the instructions.
class SetupDeviceIntroView : public platform::ScrollView {
 public:
  SetupDeviceIntroView() = default;

  const std::shared_ptr<platform::TextView>& titleTextView() const { return titleTextView_; }
  const std::shared_ptr<platform::ImageView>& deviceImageView() const { return deviceImageView_; }

  void layoutSubviews() override;

 protected:
  void didSetUp() override;

 private:
  std::shared_ptr<platform::TextView> titleTextView_;
  std::shared_ptr<platform::TextView> instructionsTextView_;
  std::shared_ptr<platform::ImageView> deviceImageView_;
  std::shared_ptr<platform::ImageView> deviceShadowImageView_;
};
