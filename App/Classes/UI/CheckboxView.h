#pragma once

#include <memory>

#include "App/Classes/UI/CheckboxButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextView.h"

// A check box with a paragraph beside it. The view takes every touch on it, on the box or the
// text, so a screen wires the view itself.
class CheckboxView : public platform::Button {
 public:
  CheckboxView() : platform::Button(platform::ButtonType::Custom) {}
  void setUp(const platform::Rect& frame) override;

  const std::shared_ptr<CheckboxButton>& checkbox() const { return checkbox_; }
  const std::shared_ptr<platform::TextView>& textView() const { return textView_; }

  // The offered width; as high as the taller of the check box and the text beside it.
  platform::Size sizeThatFits(platform::Size size) const override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<CheckboxButton> checkbox_;
  std::shared_ptr<platform::TextView> textView_;
};
