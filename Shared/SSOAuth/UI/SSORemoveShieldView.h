/*
 * Declares a view that covers its bounds with a background, a spinner and a caption. It neither
 * starts nor stops the spinner itself; the accessors hand the spinner and label to the owner for
 * that.
 */
#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "ui-toolkit/activity-indicator/VELActivityIndicator.h"

// The busy cover over the chooser while an account is being removed.
class SSORemoveShieldView : public platform::View {
 public:
  const std::shared_ptr<VELActivityIndicator>& activityIndicator() const { return indicator_; }
  const std::shared_ptr<platform::Label>& captionLabel() const { return caption_; }

  void layoutSubviews() override;

 protected:
  void didSetUp() override;

 private:
  std::shared_ptr<platform::View> background_;
  std::shared_ptr<VELActivityIndicator> indicator_;
  std::shared_ptr<platform::Label> caption_;
};
