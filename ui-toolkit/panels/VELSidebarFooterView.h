#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

// The dark sidebar's bottom strip: a divider along its top and the settings button.
class VELSidebarFooterView : public platform::View {
 public:
  void setUp(const platform::Rect& frame) override;
  const std::shared_ptr<platform::Button>& settingsButton() const { return settingsButton_; }

 private:
  std::shared_ptr<platform::Button> settingsButton_;
};
