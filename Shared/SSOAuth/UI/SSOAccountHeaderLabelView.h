/*
 * A table header that wraps its text to the width it is given and reports the matching height.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The text above the chooser's rows, inset by the idiom's margins.
class SSOAccountHeaderLabelView : public platform::View {
 public:
  static std::shared_ptr<SSOAccountHeaderLabelView> make(const platform::Rect& frame,
                                                         const std::string& text);

  const std::shared_ptr<platform::Label>& label() const { return label_; }
  // Used for both measuring and layout; a change in one place alone would cut off text or leave a
  // gap.
  static platform::EdgeInsets contentInsets();

  platform::Size sizeThatFits(platform::Size size) const override;
  void layoutSubviews() override;

 protected:
  void didSetUp() override;

 private:
  std::shared_ptr<platform::Label> label_;
};
