/*
 * Declares the welcome page, a scroll view that owns its five subviews and exposes them for
 * reading, so that a controller can attach the button actions, along with the metadata object that
 * describes the view's class.
 */
#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"

// One shared instance serves all the views. Its superclass must follow the C++ base of
// HalcrestWelcomeView, the scroll view.
class HalcrestWelcomeViewClass : public platform::ViewClass {
 public:
  static const HalcrestWelcomeViewClass& shared();
  std::string_view name() const override { return "HalcrestWelcomeView"; }
  const ViewClass* superclass() const override { return &platform::ScrollViewClass::shared(); }
};

// The welcome page: picture, title, instructions and the cancel and OK buttons side by side,
// centred vertically, scrolling when the screen is too short.
class HalcrestWelcomeView : public platform::ScrollView {
 public:
  // Between title and instructions. Layout uses it both in the total height and in the
  // instructions' frame.
  static constexpr float kTextGap = 20;

  const platform::ViewClass& metadata() const override {
    return HalcrestWelcomeViewClass::shared();
  }

  // The accessors return null pointers until didSetUp has filled the members.
  const std::shared_ptr<platform::Button>& okButton() const { return okButton_; }
  const std::shared_ptr<platform::Button>& cancelButton() const { return cancelButton_; }
  const std::shared_ptr<platform::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<platform::TextView>& titleTextView() const { return titleTextView_; }
  const std::shared_ptr<platform::TextView>& instructionsTextView() const {
    return instructionsTextView_;
  }

  void layoutSubviews() override;

 protected:
  void didSetUp() override;

 private:
  std::shared_ptr<platform::TextView> titleTextView_;
  std::shared_ptr<platform::TextView> instructionsTextView_;
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<platform::Button> okButton_;
  std::shared_ptr<platform::Button> cancelButton_;
};
