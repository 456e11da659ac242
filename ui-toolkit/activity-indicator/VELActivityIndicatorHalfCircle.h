#pragma once

#include <memory>

#include "platform/gfx/Color.h"
#include "platform/ui/View.h"

class VELActivityIndicatorHalfCircleClass : public platform::ViewClass {
 public:
  static const VELActivityIndicatorHalfCircleClass& shared();
  std::string_view name() const override { return "VELActivityIndicatorHalfCircle"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
  bool drawsContent() const override { return true; }
};

// The upper half of a disc, inset 3 from the edges, turning about the disc's centre (the middle
// of its bottom edge).
class VELActivityIndicatorHalfCircle : public platform::View {
 public:
  static std::shared_ptr<VELActivityIndicatorHalfCircle> withDiameter(float diameter);

  const platform::ViewClass& metadata() const override {
    return VELActivityIndicatorHalfCircleClass::shared();
  }
  const platform::Color& color() const { return color_; }
  void setColor(const platform::Color& color);
  void drawRect(const platform::Rect& rect) override;

 private:
  platform::Color color_ = platform::Color::clear();
};
