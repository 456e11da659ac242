#pragma once

#include <memory>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "ui-toolkit/navigation/VELUIView.h"

// The bar under a feedback screen: a button for each bar item, from the left; a flexible space
// pushes the items after it to the right edge.
class VSHFeedbackToolbar : public platform::View, public VELUIView {
 public:
  static constexpr float kHeight = 44;
  static constexpr float kMargin = 10;

  const std::vector<std::shared_ptr<platform::BarButtonItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<platform::BarButtonItem>> items);
  const std::vector<std::shared_ptr<platform::Button>>& buttons() const { return buttons_; }

  // The given width, kHeight high.
  platform::Size sizeThatFits(platform::Size size) const override;
  void layoutSubviews() override;

  platform::InterfaceOrientation interfaceOrientation() const override { return orientation_; }
  void setInterfaceOrientation(platform::InterfaceOrientation orientation) override {
    orientation_ = orientation;
  }

 private:
  platform::InterfaceOrientation orientation_ = platform::InterfaceOrientation::Portrait;
  std::vector<std::shared_ptr<platform::BarButtonItem>> items_;
  // One per item; null for spaces.
  std::vector<std::shared_ptr<platform::Button>> buttons_;
};
