#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "ui-toolkit/content-views/VELCheckboxContentViewDelegate.h"
#include "ui-toolkit/content-views/VELTextContentView.h"

class VELCheckboxContentViewObject;

class VELCheckboxContentViewClass : public VELTextContentViewClass {
 public:
  static const VELCheckboxContentViewClass& shared();
  std::string_view name() const override { return "VELCheckboxContentView"; }
  const ViewClass* superclass() const override { return &VELTextContentViewClass::shared(); }
  std::shared_ptr<platform::View> makeContentView() const override;
  // Room for the check mark at the right.
  platform::EdgeInsets textInsetsFromObject(const LMObject* object) const override;
  // A transparent image of the check mark's size, drawn once.
  static std::shared_ptr<const platform::Image> emptyCheckImage();
};

// A text row with a check mark at the right that follows its object's state.
class VELCheckboxContentView : public VELTextContentView, public VELCheckboxContentViewDelegate {
 public:
  const platform::ViewClass& metadata() const override {
    return VELCheckboxContentViewClass::shared();
  }

  void updateViewWithObject(const LMObjectPtr& object) override;
  void prepareForReuse() override;
  void layoutSubviews() override;
  void checkboxObject(VELCheckboxContentViewObject& object, bool checked) override;

  const std::shared_ptr<platform::ImageView>& checkboxImageView() const { return checkImageView_; }
  const std::shared_ptr<VELCheckboxContentViewObject>& checkboxObject() const { return object_; }

 protected:
  void didSetUp() override;

 private:
  void showChecked(bool checked);

  std::shared_ptr<platform::ImageView> checkImageView_;
  std::shared_ptr<VELCheckboxContentViewObject> object_;
};
