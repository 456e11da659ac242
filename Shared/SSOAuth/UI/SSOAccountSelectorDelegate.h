/*
 * Lets the account chooser leave decisions and their effects to its owner. The chooser reports a
 * tap or a dismissal, and for switching, removing and filtering it passes a callback through which
 * the owner answers, at once or later.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Shared/SSOAuth/SSOIdentity.h"
#include "Shared/SSOAuth/SSOProfile.h"
#include "platform/core/Error.h"
#include "platform/ui/IndexPath.h"

class SSOAccountSelectorViewController;
class VELAlertView;

// Decides every account operation of the account chooser.
class SSOAccountSelectorDelegate {
 public:
  using Identity = std::shared_ptr<SSOIdentity>;
  using SwitchCompletion = std::function<void(bool succeeded)>;
  using RemoveCallback = std::function<void(const std::optional<platform::Error>& error)>;
  // Identity, result (1 accepts, 2 makes the account unselectable), error title, annotation.
  using FilterCallback = std::function<void(const Identity& identity, int result,
                                            const std::optional<std::string>& errorTitle,
                                            const std::optional<std::string>& annotation)>;

  virtual ~SSOAccountSelectorDelegate() = default;

  virtual void accountSelectorAddAccountButtonDidTap(SSOAccountSelectorViewController& selector,
                                                     platform::IndexPath indexPath) = 0;
  // To none: sign out of this app.
  virtual void accountSelectorDidSwitch(SSOAccountSelectorViewController& selector,
                                        const Identity& fromIdentity, const Identity& toIdentity,
                                        SwitchCompletion completion) = 0;
  // An answer without an error ends remove mode and reloads the accounts; an error leaves the
  // chooser in remove mode.
  virtual void accountSelectorRemoveIdentity(SSOAccountSelectorViewController& selector,
                                             const Identity& identity, RemoveCallback callback) = 0;
  // Asked again on each refresh of the list. The chooser reads only the result and the annotation
  // of the answer.
  virtual void accountSelectorFilterIdentity(SSOAccountSelectorViewController& selector,
                                             const Identity& identity,
                                             const std::shared_ptr<SSOProfile>& profile,
                                             FilterCallback callback) = 0;
  // The chooser's close path ends in this call and dismisses nothing itself.
  virtual void accountSelectorDidCancel(SSOAccountSelectorViewController& selector,
                                        const Identity& identity) = 0;
  // Comes while the view is disappearing, after a pending removal has been cancelled.
  virtual void accountSelectorWillDismiss(SSOAccountSelectorViewController& selector,
                                          const Identity& selectedIdentity) = 0;
  // Once this call has returned, a late answer to the cancelled removal is ignored.
  virtual void accountSelectorDidCancelIdentityRemoval(
      SSOAccountSelectorViewController& selector) = 0;
  // The alert arrives fully set up but not shown; presenting it is up to the delegate.
  virtual void accountSelectorShowAlertView(SSOAccountSelectorViewController& selector,
                                            const std::shared_ptr<VELAlertView>& alertView) = 0;
};
