#pragma once

#include <memory>

#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "ui-toolkit/common/VELButton.h"

// A list footer: a divider, a message and a discover-apps button, which its owner wires.
class DeviceListFooterView : public platform::View {
 public:
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;
  // The offered width; as high as the divider and gap, the message, the button and their gaps.
  platform::Size sizeThatFits(platform::Size size) const override;

  const std::shared_ptr<platform::View>& dividerView() const { return dividerView_; }
  const std::shared_ptr<platform::TextView>& textView() const { return textView_; }
  const std::shared_ptr<VELButton>& discoverAppsButton() const { return discoverAppsButton_; }

 private:
  std::shared_ptr<platform::View> dividerView_;
  std::shared_ptr<platform::TextView> textView_;
  std::shared_ptr<VELButton> discoverAppsButton_;
};
