#pragma once

#include <memory>

#include "platform/ui/View.h"

class VELOverlayWindowContainerViewClass : public platform::ViewClass {
 public:
  static const VELOverlayWindowContainerViewClass& shared();
  std::string_view name() const override { return "VELOverlayWindowContainerView"; }
  const platform::ViewClass* superclass() const override { return &platform::ViewClass::shared(); }
};

// The transparent holder of an overlay window's overlays. Touches on its empty parts go on to
// the views below it; an overlay removed from it is forgotten by its window.
class VELOverlayWindowContainerView : public platform::View {
 public:
  const platform::ViewClass& metadata() const override {
    return VELOverlayWindowContainerViewClass::shared();
  }

  void willRemoveSubview(const std::shared_ptr<platform::View>& subview) override;
  // Never the container itself.
  std::shared_ptr<platform::View> hitTest(platform::Point point) override;
};
