#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Shared/SSOAuth/UI/SSOAccountSelectorIdentityContentViewObject.h"
#include "Shared/SSOAuth/UI/SSOIdentityContentView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

class SSOAccountSelectorIdentityContentViewClass : public SSOIdentityContentViewClass {
 public:
  static const SSOAccountSelectorIdentityContentViewClass& shared();
  std::string_view name() const override { return "SSOAccountSelectorIdentityContentView"; }
  const ViewClass* superclass() const override { return &SSOIdentityContentViewClass::shared(); }
  std::shared_ptr<platform::View> makeContentView() const override;

  std::optional<platform::Color> textColorFromObject(const LMObject* object) const override;
  // The filter's annotation, outside remove mode.
  std::optional<std::string> subDetailTextFromObject(const LMObject* object) const;
};

// An account row of the chooser: a check mark on the signed-in account, a remove button in
// remove mode, and the filter's annotation as a third line.
class SSOAccountSelectorIdentityContentView : public SSOIdentityContentView {
 public:
  const platform::ViewClass& metadata() const override {
    return SSOAccountSelectorIdentityContentViewClass::shared();
  }

  void updateViewWithObject(const LMObjectPtr& object) override;
  void layoutSubviews() override;
  platform::Rect boundsForText() const override;

  const std::shared_ptr<SSOAccountSelectorIdentityContentViewObject>&
  accountSelectorIdentityObject() const {
    return accountObject_;
  }
  const std::shared_ptr<platform::Button>& checkedView() const { return checkedView_; }
  const std::shared_ptr<platform::Button>& removeButton() const { return removeButton_; }
  const std::shared_ptr<platform::Label>& subDetailTextLabel() const { return subDetailLabel_; }

 protected:
  void didSetUp() override;

 private:
  void updateAccessoryViewVisibility();
  platform::Rect frameForAccessoryView(const platform::View& accessory) const;
  // The accessory in use: the remove button while editing, the check when selected.
  std::shared_ptr<platform::View> shownAccessory() const;

  std::shared_ptr<SSOAccountSelectorIdentityContentViewObject> accountObject_;
  std::shared_ptr<platform::Button> checkedView_;
  std::shared_ptr<platform::Button> removeButton_;
  std::shared_ptr<platform::Label> subDetailLabel_;
};
