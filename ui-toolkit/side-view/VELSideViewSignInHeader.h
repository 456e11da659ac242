#pragma once

#include <memory>

#include "platform/ui/View.h"
#include "ui-toolkit/side-view/VELSideViewSignInButton.h"

// The side view's top while nobody is signed in: one blue sign-in button across it.
class VELSideViewSignInHeader : public platform::View {
 public:
  const std::shared_ptr<VELSideViewSignInButton>& signInButton() const { return signInButton_; }

  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<VELSideViewSignInButton> signInButton_;
};
