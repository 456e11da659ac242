/*
 * Keeps the state behind the account list screen and exposes the actions its rows and bar buttons
 * trigger. An ordered vector of identities stands beside the signed-in one, and separate flags
 * record removal, sign-in and a dismissal triggered from outside. Outside code gets an instance
 * from the factory, since the constructor needs a private key type, and then drives it through the
 * public actions or reads its state through the accessors. The accessors for identities, views and
 * bar items return references to the members themselves, so what they show changes with the
 * controller.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Shared/SSOAuth/SSOService.h"
#include "Shared/SSOAuth/UI/SSOAccountHeaderLabelView.h"
#include "Shared/SSOAuth/UI/SSOAccountSelectorDelegate.h"
#include "Shared/SSOAuth/UI/SSOAccountSelectorIdentityContentViewDelegate.h"
#include "Shared/SSOAuth/UI/SSORemoveShieldView.h"
#include "Shared/SSOAuth/UI/SSOSignInActivityIndicator.h"
#include "loom/LMTableViewActions.h"
#include "platform/core/NotificationToken.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "ui-toolkit/table/VELTableViewController.h"

// The list of the accounts known on the device: the user picks the account for this app, adds
// one, removes accounts (in remove mode, behind the manage button) or signs out of this app.
// Every account operation is the delegate's. It starts below the navigation header. Main thread
// only.
class SSOAccountSelectorViewController : public VELTableViewController,
                                         public SSOAccountSelectorIdentityContentViewDelegate {
  // Only this class can name PassKey, and the explicit constructor stops callers from passing a
  // bare {} instead. The real constructor can therefore be public, as std::make_shared needs,
  // while creation still goes through create().
  struct PassKey {
    explicit PassKey() = default;
  };

 public:
  using Identity = std::shared_ptr<SSOIdentity>;

  static constexpr const char* kCloseButtonIdentifier =
      "kSSOAccessibilityIdentifierSignInCloseButton";
  static constexpr const char* kAddAccountIdentifier =
      "kSSOAccessibilityIdentifierSignInAddAccountButton";
  static constexpr const char* kRemoveConfirmationIdentifier =
      "kSSOAccessibilityIdentifierRemoveAccountConfirmationAlert";

  static std::shared_ptr<SSOAccountSelectorViewController> create(
      std::shared_ptr<SSOService> service, bool showsCancelButton, bool shouldAutoRotate,
      bool requiresSignIn, std::optional<std::string> accountsHeaderTitle,
      Identity signedInIdentity, std::shared_ptr<SSOAccountSelectorDelegate> delegate);
  SSOAccountSelectorViewController(PassKey, std::shared_ptr<SSOService> service,
                                   bool showsCancelButton, bool shouldAutoRotate,
                                   bool requiresSignIn,
                                   std::optional<std::string> accountsHeaderTitle,
                                   Identity signedInIdentity,
                                   std::shared_ptr<SSOAccountSelectorDelegate> delegate);

  // A reference to the member, so it follows later changes; copy the pointer to hold on to one
  // particular account.
  const Identity& signedInIdentity() const { return signedInIdentity_; }
  void updateSignedInIdentity(Identity identity, bool animated);
  bool externallyTriggeredDismissal() const { return externallyTriggeredDismissal_; }
  void setExternallyTriggeredDismissal(bool external) { externallyTriggeredDismissal_ = external; }
  bool isRemoving() const { return removing_; }
  bool isSigningIn() const { return signingIn_; }
  // The live vector, not a snapshot: iterators and element references into it do not survive a
  // change to the list.
  const std::vector<std::shared_ptr<SSOIdentityPrivate>>& orderedIdentities() const {
    return orderedIdentities_;
  }
  // Empty until a position is stored, so test it before dereferencing.
  const std::optional<platform::IndexPath>& addAccountIndexPath() const {
    return addAccountIndexPath_;
  }
  const std::shared_ptr<platform::BarButtonItem>& manageButton() const { return manageButton_; }
  const std::shared_ptr<platform::Button>& closeButton() const { return closeButton_; }
  const std::shared_ptr<SSORemoveShieldView>& removeShieldView() const { return removeShieldView_; }
  const std::shared_ptr<SSOAccountHeaderLabelView>& accountsHeaderView() const {
    return accountsHeaderView_;
  }

  // Actions: rows, bar buttons.
  bool accountDidSelect(const LMObjectPtr& object, platform::IndexPath indexPath);
  void addAccountDidTap(const LMObjectPtr& object, platform::IndexPath indexPath);
  bool singleAppSignOutButtonDidTap(const LMObjectPtr& object);
  void toggleRemove();
  void close();
  void refreshProfiles();

  // VELTableViewController.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool shouldAutorotate() const override { return shouldAutorotateValue_; }
  bool willDisplayCell(platform::TableView& tableView, platform::TableViewCell& cell,
                       platform::IndexPath indexPath) override;
  // The action name is a view of the caller's characters; copy it if it has to outlive the call.
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;

  // SSOAccountSelectorIdentityContentViewDelegate.
  void accountSelectorIdentityContentViewDidTapRemove(
      SSOAccountSelectorIdentityContentViewObject& object) override;
  // Account rows have no switch here: nothing to do.
  bool accountSelectorIdentityContentViewDidToggle(SSOAccountSelectorIdentityContentViewObject&,
                                                   platform::Switch&) override {
    return true;
  }

 private:
  // This controller as a shared pointer of its own type, which requires that a shared pointer
  // already owns it.
  std::shared_ptr<SSOAccountSelectorViewController> self();
  void filterIdentity(const std::shared_ptr<SSOIdentityPrivate>& identity,
                      const std::shared_ptr<SSOProfile>& profile);
  void updateModel();
  LMObjectPtr makeAddAccountRow();
  LMObjectPtr makeSignOutRow();
  // Puts the add-account row and the sign-out section in or out of the shown table, animated.
  void updateTableForRemoveMode();
  void updateHeaderBarState();
  void confirmRemoval(const std::shared_ptr<SSOIdentityPrivate>& identity);
  void removeIdentity(const std::shared_ptr<SSOIdentityPrivate>& identity);
  void cancelPendingRemoval();
  void setRemoveShieldShown(bool shown);
  // The inverse of the flag: with requiresSignIn_ true the answer is false, so the user cannot
  // leave the app without an account.
  bool isSignOutAllowed() const { return !requiresSignIn_; }

  const std::shared_ptr<SSOService> service_;
  // Held strongly and const, so it is not let go before the controller is destroyed. A delegate
  // that owns this controller strongly would form a cycle, and neither would be freed.
  const std::shared_ptr<SSOAccountSelectorDelegate> delegate_;
  Identity signedInIdentity_;
  std::optional<std::string> shortAppName_;
  std::optional<std::string> accountsHeaderTitle_;
  // These three have no default value, unlike the flags further down, so the constructor must set
  // them before anything reads them.
  bool requiresSignIn_;
  bool showsCancelButton_;
  bool shouldAutorotateValue_;
  std::vector<std::shared_ptr<SSOIdentityPrivate>> orderedIdentities_;
  // Independent of signingIn_: the types do not stop both from being true, so code that changes
  // one has to consider the other.
  bool removing_ = false;
  bool signingIn_ = false;
  bool externallyTriggeredDismissal_ = false;
  // Shared ownership keeps this account object alive even if the list lets go of it in the
  // meantime. Null means that no removal is pending.
  std::shared_ptr<SSOIdentityPrivate> identityPendingRemoval_;
  std::shared_ptr<SSORemoveShieldView> removeShieldView_;
  // A position, not an identity: it goes stale when rows or sections before it are inserted or
  // removed.
  std::optional<platform::IndexPath> addAccountIndexPath_;
  std::shared_ptr<platform::BarButtonItem> manageButton_;
  std::shared_ptr<platform::BarButtonItem> activityIndicatorItem_;
  std::shared_ptr<platform::Button> closeButton_;
  std::shared_ptr<SSOAccountHeaderLabelView> accountsHeaderView_;
  // The optional tells "nothing was put aside" from "the items put aside were empty".
  std::optional<platform::NavigationItem::Items> hiddenLeftBarButtonItems_;
  std::shared_ptr<LMTableViewActions> actions_;
  // Members are destroyed in reverse order, so as the last one these tokens go before the state
  // declared above. Keep them last.
  std::vector<platform::NotificationToken> observers_;
};
