/*
 * Screen that hosts the single express sign-in row and acts as the row's delegate. Callers make it
 * with create(), set a delegate and options, and then show it. The account, the flag for the
 * footer and the interface delegate live in the row object and are only forwarded here, so there
 * is one copy of each. Only the result delegate and the current footer are kept by the controller.
 */
#pragma once

#include <memory>
#include <optional>

#include "Shared/SSOAuth/SSOService.h"
#include "Shared/SSOAuth/UI/SSOExpressSignInContentView.h"
#include "Shared/SSOAuth/UI/SSOExpressSignInContentViewDelegate.h"
#include "Shared/SSOAuth/UI/SSOExpressSignInContentViewObject.h"
#include "ui-toolkit/table/VELTableViewController.h"

// Declared early because the delegate's method takes the controller by reference, and the
// controller's own definition comes later.
class SSOExpressSignInViewController;

// Hears the express sign-in screen's result.
class SSOExpressSignInViewControllerDelegate {
 public:
  virtual ~SSOExpressSignInViewControllerDelegate() = default;
  virtual void expressSignInViewControllerDidSignInIdentity(
      SSOExpressSignInViewController& controller, const std::shared_ptr<SSOIdentity>& identity,
      const std::optional<platform::Error>& error) = 0;
};

// One-tap sign-in with the account most recently chosen on the device, and a link to choose
// another account below it. Main thread only.
class SSOExpressSignInViewController : public VELTableViewController,
                                       public SSOExpressSignInContentViewDelegate {
  // The constructor has to be public for std::make_shared, but only this class can name PassKey,
  // so outside code must go through create(), which also sets the row's delegate. The explicit
  // constructor stops callers from passing {} instead.
  struct PassKey {
    explicit PassKey() = default;
  };

 public:
  static std::shared_ptr<SSOExpressSignInViewController> create(
      std::shared_ptr<SSOService> service);
  SSOExpressSignInViewController(PassKey, std::shared_ptr<SSOService> service);

  const std::shared_ptr<SSOExpressSignInContentViewObject>& contentObject() const {
    return contentObject_;
  }
  std::shared_ptr<SSOExpressSignInViewControllerDelegate> signInDelegate() const {
    return signInDelegate_.lock();
  }
  void setSignInDelegate(std::weak_ptr<SSOExpressSignInViewControllerDelegate> delegate) {
    signInDelegate_ = std::move(delegate);
  }
  const std::shared_ptr<SSOIdentity>& expressIdentity() const {
    return contentObject_->expressIdentity();
  }
  // Changes the row object only and reloads nothing, so set it before the view loads for the first
  // display to use it.
  void setExpressIdentity(std::shared_ptr<SSOIdentity> identity) {
    contentObject_->setExpressIdentity(std::move(identity));
  }
  std::shared_ptr<SSOInterfaceControllerDelegate> interfaceDelegate() const {
    return contentObject_->interfaceDelegate();
  }
  void setInterfaceDelegate(std::weak_ptr<SSOInterfaceControllerDelegate> delegate) {
    contentObject_->setInterfaceDelegate(std::move(delegate));
  }
  bool alwaysShowSelectFooter() const { return contentObject_->alwaysShowSelectFooter(); }
  void setAlwaysShowSelectFooter(bool always) { contentObject_->setAlwaysShowSelectFooter(always); }
  // The footer below the row (the table's footer), or null.
  const std::shared_ptr<platform::View>& footerView() const { return footerView_; }

  // VELTableViewController.
  void viewDidLoad() override;
  std::optional<std::shared_ptr<platform::View>> viewForFooterInSection(
      platform::TableView& tableView, std::int32_t section) override;
  std::optional<float> heightForFooterInSection(platform::TableView& tableView,
                                                std::int32_t section) override;

  // SSOExpressSignInContentViewDelegate.
  void expressSignInContentViewDidSignInIdentity(
      SSOExpressSignInContentView& view, const std::shared_ptr<SSOIdentity>& identity,
      const std::optional<platform::Error>& error) override;
  void expressSignInContentViewSetFooter(SSOExpressSignInContentView& view,
                                         const std::shared_ptr<platform::View>& footer) override;

 private:
  // Created in the constructor and not replaced afterwards, which is why the forwarding methods
  // use it without a null check.
  std::shared_ptr<SSOExpressSignInContentViewObject> contentObject_;
  // Weak, so the screen does not keep its listener alive.
  std::weak_ptr<SSOExpressSignInViewControllerDelegate> signInDelegate_;
  std::shared_ptr<platform::View> footerView_;
};
