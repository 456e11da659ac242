#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "ui-toolkit/common/VELButton.h"

// The page that tells the user this app cannot set up or manage the device: a title, the error
// picture, an explanation and the button to the app's store page, in one centred column.
class VersionErrorView : public platform::ScrollView {
 public:
  VersionErrorView();

  const std::shared_ptr<VELButton>& downloadUpdateButton() const { return downloadUpdateButton_; }

  void layoutSubviews() override;

 protected:
  void didSetUp() override;

 private:
  std::shared_ptr<platform::TextView> textTitle_;
  std::shared_ptr<platform::TextView> textBody_;
  std::shared_ptr<platform::ImageView> versionErrorImageView_;
  std::shared_ptr<VELButton> downloadUpdateButton_;
};
