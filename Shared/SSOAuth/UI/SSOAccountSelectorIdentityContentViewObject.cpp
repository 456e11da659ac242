/*
 * Ties an account row's data to the view that draws it. The constructor hands identity and profile
 * source to the base and keeps the delegate weakly, while contentViewClass() names the view class
 * that will render the object.
 */
#include "Shared/SSOAuth/UI/SSOAccountSelectorIdentityContentViewObject.h"

#include "Shared/SSOAuth/UI/SSOAccountSelectorIdentityContentView.h"

SSOAccountSelectorIdentityContentViewObject::SSOAccountSelectorIdentityContentViewObject(
    std::shared_ptr<SSOIdentity> identity, std::shared_ptr<SSOProfileSource> profileSource,
    std::weak_ptr<SSOAccountSelectorIdentityContentViewDelegate> accountDelegate)
    : SSOIdentityContentViewObject(std::move(identity), std::move(profileSource)),
      accountDelegate_(std::move(accountDelegate)) {
  // Set once at construction, so it holds for each row made either way.
  setProfileImageCircular(true);
}

std::shared_ptr<SSOAccountSelectorIdentityContentViewObject>
SSOAccountSelectorIdentityContentViewObject::objectWithIdentity(
    std::shared_ptr<SSOIdentity> identity, std::shared_ptr<SSOProfileSource> profileSource,
    std::weak_ptr<SSOAccountSelectorIdentityContentViewDelegate> accountDelegate) {
  return std::make_shared<SSOAccountSelectorIdentityContentViewObject>(
      std::move(identity), std::move(profileSource), std::move(accountDelegate));
}

// A function-local static, built on first use and linked to the base's class object, so the
// superclass chain stays intact.
const LMClass& SSOAccountSelectorIdentityContentViewObject::classObject() {
  static const LMClass cls("SSOAccountSelectorIdentityContentViewObject",
                           &SSOIdentityContentViewObject::classObject());
  return cls;
}

// The view class returned must accept this object type, as its view casts the object back to it.
const VELContentViewClass& SSOAccountSelectorIdentityContentViewObject::contentViewClass() const {
  return SSOAccountSelectorIdentityContentViewClass::shared();
}
