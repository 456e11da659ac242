/*
 * Carries the state of one account row between the chooser and the row's view. The chooser sets
 * the two flags and reloads the row; the view reads them when it is updated with the object, and
 * finds the delegate for its remove button here.
 */
#pragma once

#include <memory>

#include "Shared/SSOAuth/UI/SSOAccountSelectorIdentityContentViewDelegate.h"
#include "Shared/SSOAuth/UI/SSOIdentityContentViewObject.h"

// The row object of an account in the chooser: with the check of the signed-in account and the
// remove button of remove mode; the avatar is round.
class SSOAccountSelectorIdentityContentViewObject : public SSOIdentityContentViewObject {
 public:
  SSOAccountSelectorIdentityContentViewObject(
      std::shared_ptr<SSOIdentity> identity, std::shared_ptr<SSOProfileSource> profileSource,
      std::weak_ptr<SSOAccountSelectorIdentityContentViewDelegate> accountDelegate);
  static std::shared_ptr<SSOAccountSelectorIdentityContentViewObject> objectWithIdentity(
      std::shared_ptr<SSOIdentity> identity, std::shared_ptr<SSOProfileSource> profileSource,
      std::weak_ptr<SSOAccountSelectorIdentityContentViewDelegate> accountDelegate);

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const VELContentViewClass& contentViewClass() const override;

  // Null once the delegate is gone, so check it before each use.
  std::shared_ptr<SSOAccountSelectorIdentityContentViewDelegate> accountDelegate() const {
    return accountDelegate_.lock();
  }
  bool isSelected() const { return selected_; }
  // Only stores the flag; a row already on screen changes when the table reloads it. The same goes
  // for setEditing().
  void setSelected(bool selected) { selected_ = selected; }
  bool isEditing() const { return editing_; }
  void setEditing(bool editing) { editing_ = editing; }

 private:
  // Weak because the chooser is the delegate and also holds the model with these rows; a strong
  // pointer would close a cycle.
  std::weak_ptr<SSOAccountSelectorIdentityContentViewDelegate> accountDelegate_;
  bool selected_ = false;
  bool editing_ = false;
};
