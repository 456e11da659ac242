#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A button drawn as a list row: a label and, optionally, a disclosure arrow at the right.
// Made with View::make<FakeListRowButton>(frame, showDisclosureIndicator).
class FakeListRowButton : public platform::Button {
 public:
  explicit FakeListRowButton(bool showDisclosureIndicator)
      : platform::Button(platform::ButtonType::Custom),
        showsDisclosureIndicator_(showDisclosureIndicator) {}
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;

  const std::shared_ptr<platform::Label>& label() const { return label_; }
  // Null without the indicator.
  const std::shared_ptr<platform::ImageView>& disclosureIndicator() const {
    return disclosureIndicator_;
  }

 private:
  bool showsDisclosureIndicator_;
  std::shared_ptr<platform::Label> label_;
  std::shared_ptr<platform::ImageView> disclosureIndicator_;
};
