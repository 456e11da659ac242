#pragma once

#include <memory>

#include "ui-toolkit/content-views/VELTextContentView.h"
#include "ui-toolkit/switch/VELSwitch.h"

class VELSwitchContentViewObject;

class VELSwitchContentViewClass : public VELTextContentViewClass {
 public:
  static constexpr float kSwitchGap = 13;

  static const VELSwitchContentViewClass& shared();
  std::string_view name() const override { return "VELSwitchContentView"; }
  const ViewClass* superclass() const override { return &VELTextContentViewClass::shared(); }
  std::shared_ptr<platform::View> makeContentView() const override;
  // The switch keeps 13 from the right edge.
  platform::EdgeInsets paddingFromObject(const LMObject* object) const override;
  // The text's height beside a switch.
  std::optional<float> heightForObject(const LMObjectPtr& object, float width) const override;
};

// A text row with a switch at the right that shows and sets its object's state.
class VELSwitchContentView : public VELTextContentView {
 public:
  const platform::ViewClass& metadata() const override {
    return VELSwitchContentViewClass::shared();
  }

  void updateViewWithObject(const LMObjectPtr& object) override;
  void prepareForReuse() override;
  void layoutSubviews() override;
  platform::Rect boundsForText() const override;

  void setOn(bool on, bool animated);
  void setSwitchEnabled(bool enabled);
  // Called after every change of state the view learns of; for subclasses.
  virtual void updateSwitch(bool /*on*/) {}

  const std::shared_ptr<VELSwitch>& switchControl() const { return switch_; }
  const std::shared_ptr<VELSwitchContentViewObject>& switchObject() const { return object_; }

 protected:
  void didSetUp() override;

 private:
  void switched();
  void showSwitchState();

  std::shared_ptr<VELSwitch> switch_;
  std::shared_ptr<VELSwitchContentViewObject> object_;
};
