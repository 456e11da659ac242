/*
 * Feeds the inherited account row from the sign-in service: the account and the picture source are
 * looked up at each call instead of being fixed at construction.
 */
#include "Shared/SSOAuth/UI/SSOExpressSignInContentViewObject.h"

#include "Shared/SSOAuth/UI/SSOExpressSignInContentView.h"

// The base gets nulls because both of its accessors are overridden below and its own copies are
// not read.
SSOExpressSignInContentViewObject::SSOExpressSignInContentViewObject(
    std::shared_ptr<SSOService> service)
    : SSOIdentityContentViewObject(nullptr, nullptr), service_(std::move(service)) {}

std::shared_ptr<SSOExpressSignInContentViewObject>
SSOExpressSignInContentViewObject::objectWithService(std::shared_ptr<SSOService> service) {
  return std::make_shared<SSOExpressSignInContentViewObject>(std::move(service));
}

const LMClass& SSOExpressSignInContentViewObject::classObject() {
  static const LMClass cls("SSOExpressSignInContentViewObject",
                           &SSOIdentityContentViewObject::classObject());
  return cls;
}

const VELContentViewClass& SSOExpressSignInContentViewObject::contentViewClass() const {
  return SSOExpressSignInContentViewClass::shared();
}

std::shared_ptr<SSOIdentity> SSOExpressSignInContentViewObject::identity() const {
  if (expressIdentity_) return expressIdentity_;
  // The answer can change between two calls, so a caller that needs one account throughout must
  // keep the returned pointer.
  return service_ ? service_->recentlySelectedIdentity() : nullptr;
}

std::shared_ptr<SSOProfileSource> SSOExpressSignInContentViewObject::profileSource() const {
  return service_ ? service_->profileSource() : nullptr;
}
