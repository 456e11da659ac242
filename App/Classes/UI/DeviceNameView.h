/*
 * Declares a view that holds the parts of a name form and exposes them for a controller to
 * configure, such as the field's text, placeholder and delegate. setUp must run before the parts
 * are used or laid out, as it creates them.
 */
#pragma once

#include <memory>

#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

// The form of a device's name: instructions, the name field between two dividers, and example
// names below.
class DeviceNameView : public platform::View {
 public:
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;

  const std::shared_ptr<platform::TextView>& explanationTextView() const {
    return explanationTextView_;
  }
  const std::shared_ptr<platform::View>& topDivider() const { return topDivider_; }
  const std::shared_ptr<platform::TextField>& nameField() const { return nameField_; }
  const std::shared_ptr<platform::View>& bottomDivider() const { return bottomDivider_; }
  const std::shared_ptr<platform::TextView>& exampleNamesTextView() const {
    return exampleNamesTextView_;
  }

 private:
  // Null until setUp() assigns it, like the four below.
  std::shared_ptr<platform::TextView> explanationTextView_;
  std::shared_ptr<platform::View> topDivider_;
  std::shared_ptr<platform::TextField> nameField_;
  std::shared_ptr<platform::View> bottomDivider_;
  std::shared_ptr<platform::TextView> exampleNamesTextView_;
};
