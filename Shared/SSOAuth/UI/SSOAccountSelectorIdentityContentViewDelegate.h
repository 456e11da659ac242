#pragma once

class SSOAccountSelectorIdentityContentViewObject;

// Told when the remove button of an account row in the chooser is tapped.
class SSOAccountSelectorIdentityContentViewDelegate {
 public:
  virtual ~SSOAccountSelectorIdentityContentViewDelegate() = default;
  virtual void accountSelectorIdentityContentViewDidTapRemove(
      SSOAccountSelectorIdentityContentViewObject& object) = 0;
};
