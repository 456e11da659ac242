#pragma once

class SSOAccountSelectorIdentityContentViewObject;

namespace platform {
class Switch;
}

// Told when the remove button of an account row in the chooser is tapped, or a switch of a row
// is flipped (answers whether it was handled; rows with switches are optional).
class SSOAccountSelectorIdentityContentViewDelegate {
 public:
  virtual ~SSOAccountSelectorIdentityContentViewDelegate() = default;
  virtual void accountSelectorIdentityContentViewDidTapRemove(
      SSOAccountSelectorIdentityContentViewObject& object) = 0;
  virtual bool accountSelectorIdentityContentViewDidToggle(
      SSOAccountSelectorIdentityContentViewObject& /*object*/, platform::Switch& /*toggle*/) {
    return false;
  }
};
