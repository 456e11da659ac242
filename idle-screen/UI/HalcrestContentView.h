#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui-toolkit/content-views/VELContentView.h"

class HalcrestContentViewClass : public VELContentViewClass {
 public:
  static const HalcrestContentViewClass& shared();
  std::string_view name() const override { return "HalcrestContentView"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
  std::shared_ptr<platform::View> makeContentView() const override;
  // The picture at the width, then the title and attribution lines.
  std::optional<float> heightForObject(const LMObjectPtr& object, float width) const override;
};

// A device's content card: the picture its idle screen shows with the device's name and the
// setting's name on a dark strip over its bottom edge, then the title and the attributions.
class HalcrestContentView : public platform::View, public VELContentView {
 public:
  static constexpr float kMargin = 8;
  static constexpr float kNameStripHeight = 40;

  const platform::ViewClass& metadata() const override {
    return HalcrestContentViewClass::shared();
  }

  void updateViewWithObject(const LMObjectPtr& object) override;
  void prepareForReuse() override;
  bool isSelected() const override { return selected_; }
  void setSelected(bool selected) override { selected_ = selected; }
  bool isHighlighted() const override { return highlighted_; }
  void setHighlighted(bool highlighted) override { highlighted_ = highlighted; }
  void layoutSubviews() override;

  const std::shared_ptr<platform::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<platform::View>& deviceNameBackground() const {
    return deviceNameBackground_;
  }
  const std::shared_ptr<platform::Label>& deviceNameLabel() const { return deviceNameLabel_; }
  const std::shared_ptr<platform::Label>& topicLabel() const { return topicLabel_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::vector<std::shared_ptr<platform::Label>>& attributionLabels() const {
    return attributionLabels_;
  }

 private:
  void makeSubviews();
  void layOutNameStrip(const platform::Rect& imageFrame);

  // Shows the device's thumbnail, which the home screen fetches.
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<platform::View> deviceNameBackground_;
  std::shared_ptr<platform::Label> deviceNameLabel_;
  std::shared_ptr<platform::Label> topicLabel_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::vector<std::shared_ptr<platform::Label>> attributionLabels_;
  bool selected_ = false;
  bool highlighted_ = false;
};
