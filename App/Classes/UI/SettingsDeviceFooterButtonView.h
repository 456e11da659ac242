#pragma once

#include <memory>

#include "platform/ui/View.h"
#include "ui-toolkit/common/VELButton.h"

// The feedback button under a device's settings: narrow-content wide (less on a small page),
// one vertical spacing below the table.
class SettingsDeviceFooterButtonView : public platform::View {
 public:
  void setUp(const platform::Rect& frame) override;

  const std::shared_ptr<VELButton>& feedbackButton() const { return feedbackButton_; }

  void layoutSubviews() override;
  platform::Size sizeThatFits(platform::Size size) const override;

 private:
  std::shared_ptr<VELButton> feedbackButton_;
};
