#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "ui-toolkit/common/VELButton.h"

// Invites the user to find apps that work with the device: an icon beside (or above) a title
// and a paragraph, and a button that opens the product's apps page in the browser.
class DiscoverAppsView : public platform::View {
 public:
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;

  void didTapDiscoverApps();

  const std::shared_ptr<platform::ImageView>& plixImageView() const { return plixImageView_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::TextView>& textView() const { return textView_; }
  const std::shared_ptr<VELButton>& discoverAppsButton() const { return discoverAppsButton_; }

 private:
  std::shared_ptr<platform::ImageView> plixImageView_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::TextView> textView_;
  std::shared_ptr<VELButton> discoverAppsButton_;
};
