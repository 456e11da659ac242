#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "ui-toolkit/navigation/VELUIView.h"

// The web screen's footer: back, forward and reload at the left, the action button at the
// right, with a shadow just above its top edge. Made with View::make and the footer's frame.
class VELWebViewToolbar : public platform::View, public VELUIView {
 public:
  static constexpr float kHeight = 50;
  static constexpr float kButtonSpacing = 10;

  const std::shared_ptr<platform::Button>& backButton() const { return backButton_; }
  const std::shared_ptr<platform::Button>& forwardButton() const { return forwardButton_; }
  const std::shared_ptr<platform::Button>& reloadButton() const { return reloadButton_; }
  const std::shared_ptr<platform::Button>& actionButton() const { return actionButton_; }
  const std::shared_ptr<platform::ImageView>& shadowView() const { return shadowView_; }

  // The given width, kHeight high.
  platform::Size sizeThatFits(platform::Size size) const override;

  platform::InterfaceOrientation interfaceOrientation() const override { return orientation_; }
  void setInterfaceOrientation(platform::InterfaceOrientation orientation) override {
    orientation_ = orientation;
  }

 protected:
  void didSetUp() override;

 private:
  // A button as tall as the toolbar and a touch target wide, at x.
  std::shared_ptr<platform::Button> buttonWithImage(std::shared_ptr<const platform::Image> image,
                                                    std::shared_ptr<const platform::Image> disabled,
                                                    std::uint32_t autoresizingMask, float x);

  platform::InterfaceOrientation orientation_ = platform::InterfaceOrientation::Portrait;
  std::shared_ptr<platform::ImageView> shadowView_;
  std::shared_ptr<platform::Button> backButton_;
  std::shared_ptr<platform::Button> forwardButton_;
  std::shared_ptr<platform::Button> reloadButton_;
  std::shared_ptr<platform::Button> actionButton_;
};
