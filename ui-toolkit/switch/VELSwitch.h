#pragma once

#include <memory>

#include "platform/gfx/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"

namespace platform {
class PanGestureRecognizer;
}

class VELSwitchClass : public platform::ControlClass {
 public:
  static const VELSwitchClass& shared();
  std::string_view name() const override { return "VELSwitch"; }
  const ViewClass* superclass() const override { return &ControlClass::shared(); }
};

// An on/off switch drawn from images: a track that slides under an outline mask and a thumb
// with the two labels beside it. Moved by tap or drag; a change by the user sends the
// value-changed event, one made in code does not.
class VELSwitch : public platform::Control {
 public:
  static constexpr float kWidth = 60;
  static constexpr float kHeight = 27;
  static constexpr double kAnimationDuration = 0.25;

  // A 60 x 27 switch with the toolkit's images and labels for the user's language.
  static std::shared_ptr<VELSwitch> switchControl();

  const platform::ViewClass& metadata() const override { return VELSwitchClass::shared(); }

  bool isOn() const { return on_; }
  void setOn(bool on) { setOn(on, false); }
  void setOn(bool on, bool animated);
  // A disabled switch ignores touches and shows faded.
  void setEnabled(bool enabled) override;

  void setTrackImage(std::shared_ptr<const platform::Image> image);
  void setTrackMaskImage(std::shared_ptr<const platform::Image> image);
  void setThumbImage(std::shared_ptr<const platform::Image> image);
  void setThumbInsetX(float inset);
  void setThumbInsetY(float inset);
  void setLabelOnImage(std::shared_ptr<const platform::Image> image);
  void setLabelOffImage(std::shared_ptr<const platform::Image> image);
  float thumbInsetX() const { return thumbInsetX_; }
  float thumbInsetY() const { return thumbInsetY_; }

  // Moves thumb and track to the state; then the accessibility value follows and, when asked,
  // the value-changed event is sent.
  void updateSwitchWithAnimation(bool animated, bool sendActions);
  void updateAccessibilityValue();
  // The room for a label beside the thumb.
  float getLabelAvailableWidth() const;

  const std::shared_ptr<platform::View>& maskView() const { return maskView_; }
  const std::shared_ptr<platform::ImageView>& trackImageView() const { return trackImageView_; }
  const std::shared_ptr<platform::ImageView>& thumbImageView() const { return thumbImageView_; }
  const std::shared_ptr<platform::ImageView>& switchLabelOn() const { return labelOn_; }
  const std::shared_ptr<platform::ImageView>& switchLabelOff() const { return labelOff_; }

 protected:
  void didSetUp() override;

 private:
  void handleTap();
  void handlePan(platform::PanGestureRecognizer& recognizer);
  float thumbWidth() const;

  std::shared_ptr<platform::View> maskView_;
  std::shared_ptr<platform::ImageView> trackImageView_;
  std::shared_ptr<platform::ImageView> thumbImageView_;
  std::shared_ptr<platform::ImageView> labelOn_;
  std::shared_ptr<platform::ImageView> labelOff_;
  float thumbInsetX_ = 0;
  float thumbInsetY_ = 0;
  bool on_ = false;
};
