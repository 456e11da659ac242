#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

// A numbered step: a large step number with a paragraph beside it. Made with
// View::make<OrderedListItemView>({}, number, text).
class OrderedListItemView : public platform::View {
 public:
  OrderedListItemView(std::uint64_t number, std::string text)
      : number_(number), text_(std::move(text)) {}
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;
  // The offered width, as high as the taller of the number and the text beside it; the offered
  // size itself when the number leaves no room.
  platform::Size sizeThatFits(platform::Size size) const override;

  const std::shared_ptr<platform::Label>& numberLabel() const { return numberLabel_; }
  const std::shared_ptr<platform::TextView>& textView() const { return textView_; }

 private:
  std::uint64_t number_;
  std::string text_;
  std::shared_ptr<platform::Label> numberLabel_;
  std::shared_ptr<platform::TextView> textView_;
};
