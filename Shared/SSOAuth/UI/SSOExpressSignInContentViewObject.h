/*
 * Row model for express sign-in, tying together the service, an optional fixed account and the two
 * parties that hear about the flow. The table gets the matching view class from it, and the
 * inherited avatar code reaches the account and picture source through the overrides. The view
 * controller owns one of these and forwards its own settings to it.
 */
#pragma once

#include <memory>

#include "Shared/SSOAuth/SSOService.h"
#include "Shared/SSOAuth/UI/SSOExpressSignInContentViewDelegate.h"
#include "Shared/SSOAuth/UI/SSOIdentityContentViewObject.h"
#include "Shared/SSOAuth/UI/SSOInterfaceControllerDelegate.h"

// The single row of the express sign-in screen: the account most recently chosen on the device
// (or the one set), with the service that signs it in.
class SSOExpressSignInContentViewObject : public SSOIdentityContentViewObject {
 public:
  explicit SSOExpressSignInContentViewObject(std::shared_ptr<SSOService> service);
  static std::shared_ptr<SSOExpressSignInContentViewObject> objectWithService(
      std::shared_ptr<SSOService> service);

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const VELContentViewClass& contentViewClass() const override;

  // The express identity, else the service's most recently chosen one.
  std::shared_ptr<SSOIdentity> identity() const override;
  std::shared_ptr<SSOProfileSource> profileSource() const override;

  const std::shared_ptr<SSOService>& service() const { return service_; }
  // Only the account set by hand; it can be null while identity() still finds one through the
  // service.
  const std::shared_ptr<SSOIdentity>& expressIdentity() const { return expressIdentity_; }
  // Setting null goes back to the service's most recently chosen account.
  void setExpressIdentity(std::shared_ptr<SSOIdentity> identity) {
    expressIdentity_ = std::move(identity);
  }
  bool alwaysShowSelectFooter() const { return alwaysShowSelectFooter_; }
  void setAlwaysShowSelectFooter(bool always) { alwaysShowSelectFooter_ = always; }
  // Null once the delegate has gone, so callers must check the result.
  std::shared_ptr<SSOInterfaceControllerDelegate> interfaceDelegate() const {
    return interfaceDelegate_.lock();
  }
  void setInterfaceDelegate(std::weak_ptr<SSOInterfaceControllerDelegate> delegate) {
    interfaceDelegate_ = std::move(delegate);
  }
  std::shared_ptr<SSOExpressSignInContentViewDelegate> signInDelegate() const {
    return signInDelegate_.lock();
  }
  void setSignInDelegate(std::weak_ptr<SSOExpressSignInContentViewDelegate> delegate) {
    signInDelegate_ = std::move(delegate);
  }

 private:
  std::shared_ptr<SSOService> service_;
  std::shared_ptr<SSOIdentity> expressIdentity_;
  bool alwaysShowSelectFooter_ = false;
  std::weak_ptr<SSOInterfaceControllerDelegate> interfaceDelegate_;
  // Weak because the view controller owns this object and is also its delegate; a strong pointer
  // would keep both alive forever.
  std::weak_ptr<SSOExpressSignInContentViewDelegate> signInDelegate_;
};
