/*
 * A table row view for one-tap sign-in, built on the plain account row. The class object supplies
 * what the table needs before a view exists (padding and height), while the view holds the row
 * object, the button, the link label and the footer. The footer is not part of the row's own
 * height: it goes through the sign-in delegate to the view controller, which shows it as the
 * footer of the table section.
 */
#pragma once

#include <memory>

#include "Shared/SSOAuth/UI/SSOExpressSignInContentViewObject.h"
#include "Shared/SSOAuth/UI/SSOIdentityContentView.h"
#include "Shared/SSOAuth/UI/SSOInterfaceController.h"
#include "loom/LMAttributedLabel.h"
#include "loom/LMAttributedLabelDelegate.h"
#include "ui-toolkit/common/VELButton.h"

// Name, e-mail, avatar and text colour are inherited unchanged. They work for this row too because
// the base reads the account through the row object's virtual identity() and profileSource().
class SSOExpressSignInContentViewClass : public SSOIdentityContentViewClass {
 public:
  static const SSOExpressSignInContentViewClass& shared();
  std::string_view name() const override { return "SSOExpressSignInContentView"; }
  const ViewClass* superclass() const override { return &SSOIdentityContentViewClass::shared(); }
  std::shared_ptr<platform::View> makeContentView() const override;
  // Room for the continue button below the account.
  platform::EdgeInsets paddingFromObject(const LMObject* object) const override;
  std::optional<float> heightForObject(const LMObjectPtr& object, float width) const override;
};

// The express sign-in row: the account, a button that continues with it, and a footer link to
// choose another account.
class SSOExpressSignInContentView : public SSOIdentityContentView,
                                    public LMAttributedLabelDelegate {
 public:
  static constexpr const char* kChooseAccountURL = "fakechooseaccount://";
  static constexpr float kFooterHeight = 30;

  // Returning another class object also switches off the right-to-left pass in
  // SSOIdentityContentView::layoutSubviews, which runs only for the plain row, so any mirroring is
  // up to this class.
  const platform::ViewClass& metadata() const override {
    return SSOExpressSignInContentViewClass::shared();
  }

  // Runs again with the same object when the base class hears of a profile update, so it must
  // tolerate repeated calls.
  void updateViewWithObject(const LMObjectPtr& object) override;
  void layoutSubviews() override;

  const std::shared_ptr<SSOExpressSignInContentViewObject>& cellObject() const {
    return cellObject_;
  }
  const std::shared_ptr<VELButton>& signInButton() const { return signInButton_; }
  const std::shared_ptr<LMAttributedLabel>& chooseAccountLabel() const {
    return chooseAccountLabel_;
  }
  const std::shared_ptr<platform::View>& footerView() const { return footerView_; }

  void signInDidTap();
  void chooseAnotherAccount();

  // LMAttributedLabelDelegate.
  bool attributedLabelDidSelectTextCheckingResult(LMAttributedLabel& label,
                                                  const platform::TextCheckingResult& result,
                                                  platform::Point point) override;
  std::optional<bool> attributedLabelShouldPresentActionSheet(
      LMAttributedLabel& label, platform::ActionSheet& actionSheet,
      const platform::TextCheckingResult& result, platform::Point point) override;

 protected:
  void didSetUp() override;

 private:
  void identityListDidChange();

  std::shared_ptr<SSOExpressSignInContentViewObject> cellObject_;
  std::shared_ptr<VELButton> signInButton_;
  std::shared_ptr<LMAttributedLabel> chooseAccountLabel_;
  // The controller compares footers by pointer, so offering a new view on every update would make
  // it reload the table every time.
  std::shared_ptr<platform::View> footerView_;
  // The chooser flow started from the link, kept until it reports.
  std::shared_ptr<SSOInterfaceController> interfaceController_;
  platform::NotificationToken listObserver_;
};
