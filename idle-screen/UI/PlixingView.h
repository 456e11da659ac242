/*
 * Pairs a list-row view with its metadata class, which creates such views and reports their
 * height, so that a list can handle them through the general content-view interface.
 */
#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui-toolkit/content-views/VELContentView.h"

class PlixingViewClass : public VELContentViewClass {
 public:
  static constexpr float kHeight = 65;
  static const PlixingViewClass& shared();
  std::string_view name() const override { return "PlixingView"; }
  // Names the plain view's class, in line with PlixingView's View base, although this metadata
  // type itself derives from VELContentViewClass.
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
  std::shared_ptr<platform::View> makeContentView() const override;
  std::optional<float> heightForObject(const LMObjectPtr& object, float width) const override;
};

// Names the device and the application it runs.
class PlixingView : public platform::View, public VELContentView {
 public:
  const platform::ViewClass& metadata() const override { return PlixingViewClass::shared(); }

  void updateViewWithObject(const LMObjectPtr& object) override;
  void prepareForReuse() override;
  // Selection and highlight are only remembered here; setting them changes nothing on screen.
  bool isSelected() const override { return selected_; }
  void setSelected(bool selected) override { selected_ = selected; }
  bool isHighlighted() const override { return highlighted_; }
  void setHighlighted(bool highlighted) override { highlighted_ = highlighted; }
  void layoutSubviews() override;

  const std::shared_ptr<platform::Label>& deviceNameLabel() const { return deviceNameLabel_; }
  const std::shared_ptr<platform::Label>& deviceStatusLabel() const { return deviceStatusLabel_; }

 private:
  // The three subviews stay null until the first update with a PlixingViewObject, so the label
  // accessors can return null before that.
  std::shared_ptr<platform::ImageView> plixIcon_;
  std::shared_ptr<platform::Label> deviceNameLabel_;
  std::shared_ptr<platform::Label> deviceStatusLabel_;
  bool selected_ = false;
  bool highlighted_ = false;
};
