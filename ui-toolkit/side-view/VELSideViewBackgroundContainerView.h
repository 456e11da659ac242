#pragma once

#include <memory>

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

// Holds the profiles' background views behind the carousel, darkened by a mask.
class VELSideViewBackgroundContainerView : public platform::View {
 public:
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;

 private:
  platform::Rect lastBounds_;
  platform::Point lastPosition_;
  std::shared_ptr<platform::Layer> maskLayer_;
};
