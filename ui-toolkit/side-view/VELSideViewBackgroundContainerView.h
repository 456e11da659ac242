#pragma once

#include "platform/ui/View.h"

// Holds the profiles' background views behind the carousel, darkened.
class VELSideViewBackgroundContainerView : public platform::View {
 public:
  void setUp(const platform::Rect& frame) override {
    platform::View::setUp(frame);
    setBackgroundColor(platform::Color::black());
  }
};
