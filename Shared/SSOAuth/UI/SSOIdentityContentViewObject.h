#pragma once

#include <memory>

#include "Shared/SSOAuth/SSOIdentity.h"
#include "Shared/SSOAuth/SSOProfileSource.h"
#include "ui-toolkit/content-views/VELTextContentViewObject.h"

// The row object of one account: its identity and where its profile picture comes from.
class SSOIdentityContentViewObject : public VELTextContentViewObject {
 public:
  SSOIdentityContentViewObject(std::shared_ptr<SSOIdentity> identity,
                               std::shared_ptr<SSOProfileSource> profileSource);
  static std::shared_ptr<SSOIdentityContentViewObject> objectWithIdentity(
      std::shared_ptr<SSOIdentity> identity, std::shared_ptr<SSOProfileSource> profileSource);

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const VELContentViewClass& contentViewClass() const override;

  virtual std::shared_ptr<SSOIdentity> identity() const { return identity_; }
  virtual std::shared_ptr<SSOProfileSource> profileSource() const { return profileSource_; }
  bool profileImageCircular() const { return profileImageCircular_; }
  void setProfileImageCircular(bool circular) { profileImageCircular_ = circular; }

  // The cached profile picture, else the default avatar; greyed when the account cannot be
  // selected.
  std::shared_ptr<const platform::Image> profileImage() const;
  // The picture as it looks for an account that cannot be selected: its luminosity in grey.
  static std::shared_ptr<const platform::Image> disabledImage(const platform::Image& image);

 private:
  std::shared_ptr<SSOIdentity> identity_;
  std::shared_ptr<SSOProfileSource> profileSource_;
  bool profileImageCircular_ = false;
};
