#pragma once

#include <memory>
#include <string>

#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

// A blue band with a short white text, as high as its text. Made with
// View::make<BannerHeaderView>(frame, text).
class BannerHeaderView : public platform::View {
 public:
  explicit BannerHeaderView(std::string text) : text_(std::move(text)) {}
  void setUp(const platform::Rect& frame) override;

  void setText(const std::string& text);
  // The offered width; the text's height at that width.
  platform::Size sizeThatFits(platform::Size size) const override;
  void layoutSubviews() override;

  const std::shared_ptr<platform::TextView>& textView() const { return textView_; }

 private:
  std::string text_;
  std::shared_ptr<platform::TextView> textView_;
};
