/*
 * Defines the loading row's view and the class object that makes it and gives its height. The view
 * derives directly from the platform view and implements the content view interface itself, so the
 * selection and highlight calls a cell may make have to be answered here, and they do nothing.
 */
#pragma once

#include <memory>

#include "platform/ui/ActivityIndicatorView.h"
#include "ui-toolkit/content-views/VELContentView.h"

class VELLoadingContentViewClass : public VELContentViewClass {
 public:
  static const VELLoadingContentViewClass& shared();
  std::string_view name() const override { return "VELLoadingContentView"; }
  // Names the plain view class, since the view inherits no other view; VELContentView is just an
  // interface beside it.
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
  std::shared_ptr<platform::View> makeContentView() const override;
  // One standard row for any object.
  std::optional<float> heightForObject(const LMObjectPtr& object, float width) const override;
};

// A spinning indicator in the middle of the row; never selected or highlighted.
class VELLoadingContentView : public platform::View, public VELContentView {
 public:
  // The identifier from set-up until an update with a loading or text object replaces it.
  static constexpr const char* kAutomationIdentifier = "VELLoadingContentViewAutomationIdentifier";

  const platform::ViewClass& metadata() const override {
    return VELLoadingContentViewClass::shared();
  }

  void updateViewWithObject(const LMObjectPtr& object) override;
  // Nothing to reset: the spinner looks the same for any object, and the next update handles the
  // identifier.
  void prepareForReuse() override {}
  bool isSelected() const override { return false; }
  void setSelected(bool /*selected*/) override {}
  bool isHighlighted() const override { return false; }
  void setHighlighted(bool /*highlighted*/) override {}
  void layoutSubviews() override;

  const std::shared_ptr<platform::ActivityIndicatorView>& activityIndicatorView() const {
    return indicator_;
  }

 protected:
  void didSetUp() override;

 private:
  std::shared_ptr<platform::ActivityIndicatorView> indicator_;
};
