/*
 * Runs the account chooser: it lists the service's accounts, lets the delegate filter them, and
 * turns taps into switch, add, sign-out and remove requests. refreshProfiles() loads the accounts
 * and updateModel() builds the table from them, while updateTableForRemoveMode() edits the
 * existing table when remove mode is toggled. removing_, signingIn_ and identityPendingRemoval_
 * decide which taps count. Delegate answers may come late, so the callbacks hold the controller
 * weakly and check that it still exists before they touch it.
 */
#include "Shared/SSOAuth/UI/SSOAccountSelectorViewController.h"

#include <algorithm>

#include "Shared/SSOAuth/SSOResources.h"
#include "Shared/SSOAuth/UI/SSOAccountSelectorIdentityContentViewObject.h"
#include "Shared/SSOAuth/UI/SSOSingleAppSignOutContentViewObject.h"
#include "internal/SSOUISupport.h"
#include "loom/LMCellFactory.h"
#include "oauth2/UI/VXTOAuth2ViewControllerTouch.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Accessibility.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/table/VELTableViewModel.h"

using sso_auth_ui::text;

namespace {

constexpr std::string_view kToggleRemoveAction = "toggleRemove:";
constexpr std::string_view kCloseAction = "close:";
// Only this result blocks an account; the filter callback treats any other value as selectable.
constexpr int kFilterUnselectable = 2;

// Compares user IDs, so two objects for one user match. An identity without an ID matches nothing,
// not even itself.
bool isSameUser(const std::shared_ptr<SSOIdentity>& a, const std::shared_ptr<SSOIdentity>& b) {
  return a && b && a->userID() && a->userID() == b->userID();
}

// True for an error whose "json" value is an object such as {"error": "invalid_grant"}. A missing
// value, another JSON type or a non-string "error" gives false.
bool isInvalidGrant(const platform::Error& error) {
  const auto* json = error.userInfoValue<platform::Json>("json");
  if (!json || !json->is_object()) return false;
  const auto it = json->find("error");
  return it != json->end() && it->is_string() && it->get<std::string>() == "invalid_grant";
}

}  // namespace

std::shared_ptr<SSOAccountSelectorViewController> SSOAccountSelectorViewController::create(
    std::shared_ptr<SSOService> service, bool showsCancelButton, bool shouldAutoRotate,
    bool requiresSignIn, std::optional<std::string> accountsHeaderTitle, Identity signedInIdentity,
    std::shared_ptr<SSOAccountSelectorDelegate> delegate) {
  auto selector = std::make_shared<SSOAccountSelectorViewController>(
      PassKey(), std::move(service), showsCancelButton, shouldAutoRotate, requiresSignIn,
      std::move(accountsHeaderTitle), std::move(signedInIdentity), std::move(delegate));
  // Made after construction because self() relies on shared_from_this(), which does not work
  // inside the constructor.
  selector->actions_ = std::make_shared<LMTableViewActions>(selector->self());
  return selector;
}

// The service parameter is moved into service_, and shortAppName_ is read through the member.
// Members are initialised in the order of their declaration, so service_ has to stay declared
// before shortAppName_.
SSOAccountSelectorViewController::SSOAccountSelectorViewController(
    PassKey, std::shared_ptr<SSOService> service, bool showsCancelButton, bool shouldAutoRotate,
    bool requiresSignIn, std::optional<std::string> accountsHeaderTitle, Identity signedInIdentity,
    std::shared_ptr<SSOAccountSelectorDelegate> delegate)
    : VELTableViewController(platform::TableViewStyle::Grouped),
      service_(std::move(service)),
      delegate_(std::move(delegate)),
      signedInIdentity_(std::move(signedInIdentity)),
      shortAppName_(service_->configuration()->shortAppName()),
      accountsHeaderTitle_(std::move(accountsHeaderTitle)),
      requiresSignIn_(requiresSignIn),
      showsCancelButton_(showsCancelButton),
      shouldAutorotateValue_(shouldAutoRotate) {
  title.set(text(kSSOAuthSelect));
  // Keeps the table from extending under the navigation bar.
  setEdgesForExtendedLayout(edgesForExtendedLayout() & ~platform::ExtendedLayoutEdgeTop);
  if (!navigationItem.get()) navigationItem.set(std::make_shared<platform::NavigationItem>());
}

std::shared_ptr<SSOAccountSelectorViewController> SSOAccountSelectorViewController::self() {
  return std::static_pointer_cast<SSOAccountSelectorViewController>(shared_from_this());
}

void SSOAccountSelectorViewController::viewDidLoad() {
  VELTableViewController::viewDidLoad();
  // The bar buttons do not exist yet, so the header update inside this call returns early; it is
  // repeated below once they are made.
  refreshProfiles();
  // actions_ becomes the table's delegate and passes on to this controller what it does not handle
  // itself, so the row methods below still get called.
  actions_->forwardingTo(self());
  tableView()->setDelegate(actions_);

  const auto& item = navigationItem.get();
  item->hidesBackButton.set(showsCancelButton_);
  if (showsCancelButton_) {
    auto& resources = SSOResources::resources();
    closeButton_ = platform::Button::make(platform::ButtonType::Custom);
    closeButton_->setContentEdgeInsets({0, 10, 0, 10});
    closeButton_->setAccessibilityLabel(text(kSSOAuthButtonCancel));
    closeButton_->setAccessibilityIdentifier(kCloseButtonIdentifier);
    closeButton_->setImage(resources.closeImage(), platform::ControlStateNormal);
    closeButton_->setImage(resources.closeHighlightImage(), platform::ControlStateHighlighted);
    closeButton_->sizeToFit();
    // The action travels as a string and comes back through performAction(), which has to know it.
    closeButton_->addTarget(self(), std::string(kCloseAction), platform::ControlEventTouchUpInside);
    item->setLeftBarButtonItem(std::make_shared<platform::BarButtonItem>(closeButton_));
  }
  if (accountsHeaderTitle_) {
    accountsHeaderView_ =
        SSOAccountHeaderLabelView::make(tableView()->bounds(), *accountsHeaderTitle_);
    // The header needs its final height before the table takes it, since the table reads it from
    // the frame.
    accountsHeaderView_->sizeToFit();
    tableView()->setTableHeaderView(accountsHeaderView_);
  }
  manageButton_ = std::make_shared<platform::BarButtonItem>(text(kSSOAuthButtonManage),
                                                            platform::BarButtonItemStyle::Plain);
  manageButton_->setTarget(self(), std::string(kToggleRemoveAction));
  activityIndicatorItem_ =
      std::make_shared<platform::BarButtonItem>(SSOSignInActivityIndicator::make());
  updateHeaderBarState();

  // The observers are kept in observers_, so a strong capture would keep the controller alive
  // through its own member.
  std::weak_ptr<SSOAccountSelectorViewController> weakSelf = self();
  const auto refresh = [weakSelf](const platform::Notification&) {
    if (const auto strong = weakSelf.lock()) strong->refreshProfiles();
  };
  auto& center = platform::NotificationCenter::defaultCenter();
  observers_.push_back(
      center.addObserver(kSSOAuthIdentityListDidChangeNotification, service_.get(), refresh));
  // Profiles may have become stale while the app was in the background.
  observers_.push_back(
      center.addObserver(platform::kApplicationWillEnterForegroundNotification, refresh));
}

void SSOAccountSelectorViewController::viewWillAppear(bool animated) {
  VELTableViewController::viewWillAppear(animated);
  externallyTriggeredDismissal_ = false;
}

void SSOAccountSelectorViewController::viewWillDisappear(bool animated) {
  // The delegate may drop its last reference to the controller during the calls below; this one
  // keeps it alive until the method ends.
  const auto keep = self();
  if (VXTOAuth2ViewControllerTouch::isLeaving(*this)) {
    // Cancelled before the dismissal is reported, so that an answer to the removal arriving later
    // changes nothing here.
    if (identityPendingRemoval_) cancelPendingRemoval();
    delegate_->accountSelectorWillDismiss(*this, signedInIdentity_);
  }
  VELTableViewController::viewWillDisappear(animated);
}

// Accepts the same two actions that performAction() handles; a new action has to be added to both.
bool SSOAccountSelectorViewController::canPerformAction(std::string_view action,
                                                        const platform::Responder* sender) const {
  return action == kToggleRemoveAction || action == kCloseAction ||
         VELTableViewController::canPerformAction(action, sender);
}

void SSOAccountSelectorViewController::performAction(std::string_view action,
                                                     platform::Responder* sender) {
  if (action == kToggleRemoveAction)
    toggleRemove();
  else if (action == kCloseAction)
    close();
  else
    VELTableViewController::performAction(action, sender);
}

// The accounts

void SSOAccountSelectorViewController::refreshProfiles() {
  orderedIdentities_ = service_->identitiesSortedForDisplay();
  const bool selectable = !service_->configuration()->disableUnfilteredIdentities();
  const auto& profileSource = service_->profileSource();
  std::weak_ptr<SSOAccountSelectorViewController> weakSelf = self();
  for (const auto& identity : orderedIdentities_) {
    // The starting value until the filter answers. With disableUnfilteredIdentities set, an
    // account cannot be chosen before that.
    identity->setCanSelect(selectable);
    const auto cached = profileSource->cachedProfileForIdentity(identity);
    if (cached && !profileSource->isProfileStale(*cached)) {
      filterIdentity(identity, cached);
      continue;
    }
    profileSource->fetchProfileForIdentity(
        identity, false,
        [weakSelf, identity](const std::shared_ptr<SSOIdentity>&,
                             const SSOProfileSource::Profile& profile,
                             const std::optional<platform::Error>& error) {
          const auto self = weakSelf.lock();
          if (!self) return;
          // An account whose grant is gone stays as the configuration made it.
          if (error && isInvalidGrant(*error)) return;
          // Other errors still reach the filter, with whatever profile the fetch delivered.
          self->filterIdentity(identity, profile);
        });
  }
  updateHeaderBarState();
  // Comes after the loop, so a filter answer given at once is already stored in its identity when
  // the rows are built.
  updateModel();
}

// Asks the delegate about one account and stores the answer in the identity itself, where the
// row's view reads it. The answer is kept even if the account has no row to reload.
void SSOAccountSelectorViewController::filterIdentity(
    const std::shared_ptr<SSOIdentityPrivate>& identity,
    const std::shared_ptr<SSOProfile>& profile) {
  std::weak_ptr<SSOAccountSelectorViewController> weakSelf = self();
  delegate_->accountSelectorFilterIdentity(
      *this, identity, profile,
      [weakSelf, identity](const Identity&, int result, const std::optional<std::string>&,
                           const std::optional<std::string>& annotation) {
        const auto self = weakSelf.lock();
        if (!self) return;
        identity->setCanSelect(result != kFilterUnselectable);
        identity->setFilterAnnotation(annotation);
        self->updateHeaderBarState();
        const auto& ordered = self->orderedIdentities_;
        // The position is looked up when the answer arrives, because a refresh may have replaced
        // the list in the meantime. Accounts fill section 0 from row 0, so the list index is also
        // the row: the third account is row 2.
        const auto it = std::find(ordered.begin(), ordered.end(), identity);
        if (it == ordered.end() || !self->isViewLoaded()) return;
        const auto row = static_cast<std::int32_t>(it - ordered.begin());
        auto& table = *self->tableView();
        // The table may still lag behind the list; a row it does not have must not be reloaded.
        if (table.numberOfSections() == 0 || row >= self->tableView()->numberOfRowsInSection(0))
          return;
        self->tableView()->beginUpdates();
        self->tableView()->reloadRowsAtIndexPaths({platform::IndexPath::forRow(row, 0)},
                                                  platform::TableViewRowAnimation::None);
        self->tableView()->endUpdates();
      });
}

// Builds the whole table anew. With three accounts, section 0 holds them in rows 0 to 2 and the
// add row in row 3, and section 1 holds the sign-out row if that is allowed. Remove mode leaves
// only the accounts. updateTableForRemoveMode() and filterIdentity() depend on this arrangement.
void SSOAccountSelectorViewController::updateModel() {
  auto model = std::make_shared<VELTableViewModel>(LMCellFactory::classDelegate());
  model->addSectionWithTitle(std::nullopt);
  for (const auto& identity : orderedIdentities_) {
    auto row = SSOAccountSelectorIdentityContentViewObject::objectWithIdentity(
        identity, service_->profileSource(), self());
    row->setEditing(removing_);
    // No check mark in remove mode, where the remove button takes its place.
    row->setSelected(!removing_ && isSameUser(identity, signedInIdentity_));
    model->addObject(actions_->attachToObjectTapSelector(
        row, &SSOAccountSelectorViewController::accountDidSelect));
  }
  // Remembers where the add row is, so that remove mode can take out exactly that row; empty means
  // there is none.
  addAccountIndexPath_.reset();
  if (!removing_) addAccountIndexPath_ = model->addObject(makeAddAccountRow()).front();
  if (isSignOutAllowed() && !removing_) {
    model->addSectionWithTitle(std::nullopt);
    model->addObject(makeSignOutRow());
  }
  setModel(model);
  if (isViewLoaded()) tableView()->reloadData();
}

LMObjectPtr SSOAccountSelectorViewController::makeAddAccountRow() {
  auto add = VELTextContentViewObject::objectWithTitle(text(kSSOAuthAddAnotherAccount));
  add->setTextFont(VELResources::sharedInstance()->textFontWithSize(16));
  add->setShouldLayoutForRTL(false);
  add->setAccessibilityIdentifier(kAddAccountIdentifier);
  add->setAccessibilityTraits(add->accessibilityTraits() | platform::AccessibilityTraitButton);
  return actions_->attachToObjectNavigationSelector(
      add, &SSOAccountSelectorViewController::addAccountDidTap);
}

// The title is a fixed text or a format filled with the short app name; a missing name is replaced
// by an empty one.
LMObjectPtr SSOAccountSelectorViewController::makeSignOutRow() {
  const auto title =
      service_->configuration()->omitAppNameSingleAppSignOut()
          ? text(kSSOAuthGuestModeButtonLabel)
          : platform::format(text(kSSOAuthGuestModeSubtitleFormat), shortAppName_.value_or(""));
  return actions_->attachToObjectTapSelector(
      SSOSingleAppSignOutContentViewObject::objectWithTitle(title),
      &SSOAccountSelectorViewController::singleAppSignOutButtonDidTap);
}

// Switches between the normal and the remove layout by editing model and table in step, so that
// rows can fade. Each change to the model needs its matching table call before endUpdates(),
// because the table compares its row and section counts with the model's.
void SSOAccountSelectorViewController::updateTableForRemoveMode() {
  const auto model = std::dynamic_pointer_cast<VELTableViewModel>(this->model());
  // With no loaded table or no section to edit, a full rebuild gives the same result without
  // animation.
  if (!model || !isViewLoaded() || model->sections().empty()) {
    updateModel();
    return;
  }
  constexpr auto kFade = platform::TableViewRowAnimation::Fade;
  auto& table = *tableView();
  table.beginUpdates();
  if (removing_) {
    if (addAccountIndexPath_) {
      model->removeObjectAtIndexPath(*addAccountIndexPath_);
      table.deleteRowsAtIndexPaths({*addAccountIndexPath_}, kFade);
      addAccountIndexPath_.reset();
    }
    // Section 1 can only be the sign-out section, since updateModel() puts everything else into
    // section 0.
    if (model->sections().size() > 1) table.deleteSections(model->removeSectionAtIndex(1), kFade);
  } else {
    if (!addAccountIndexPath_) {
      // Goes to section 0 by number, because the sign-out section may already follow it.
      addAccountIndexPath_ = model->addObject(makeAddAccountRow(), 0).front();
      table.insertRowsAtIndexPaths({*addAccountIndexPath_}, kFade);
    }
    // The count check prevents a second sign-out section.
    if (isSignOutAllowed() && model->sections().size() <= 1) {
      const auto sections = model->addSectionWithTitle(std::nullopt);
      model->addObject(makeSignOutRow());
      table.insertSections(sections, kFade);
    }
  }
  // The account rows stay; they change between the check and the remove button.
  std::vector<platform::IndexPath> accounts;
  // The add row lies behind the accounts, so removing or inserting it does not shift them, and
  // these paths are valid both before and after the update.
  for (std::size_t i = 0; i < orderedIdentities_.size(); ++i) {
    const auto path = platform::IndexPath::forRow(static_cast<std::int32_t>(i), 0);
    auto* row = dynamic_cast<SSOAccountSelectorIdentityContentViewObject*>(
        model->objectAtIndexPath(path).get());
    if (!row) continue;
    row->setEditing(removing_);
    row->setSelected(!removing_ && isSameUser(row->identity(), signedInIdentity_));
    accounts.push_back(path);
  }
  table.reloadRowsAtIndexPaths(accounts, platform::TableViewRowAnimation::None);
  table.endUpdates();
}

void SSOAccountSelectorViewController::updateSignedInIdentity(Identity identity,
                                                              bool /*animated*/) {
  signedInIdentity_ = std::move(identity);
  updateModel();
}

// Sets titles and bar buttons from removing_ and the account list. It can be called repeatedly, as
// each call brings the bar to the state that fits.
void SSOAccountSelectorViewController::updateHeaderBarState() {
  const auto& item = navigationItem.get();
  if (!item || !manageButton_) return;
  manageButton_->title.set(text(removing_ ? kSSOAuthButtonCancel : kSSOAuthButtonManage));
  title.set(text(removing_ ? kSSOAuthButtonManage : kSSOAuthSelect));
  // A filled hiddenLeftBarButtonItems_ means the left buttons are already hidden. Without this
  // check, a second call in remove mode would overwrite the saved buttons with the empty list.
  if (removing_ && !hiddenLeftBarButtonItems_) {
    hiddenLeftBarButtonItems_ = item->leftBarButtonItems.get();
    item->leftBarButtonItems.set({});
  } else if (!removing_ && hiddenLeftBarButtonItems_) {
    item->leftBarButtonItems.set(*hiddenLeftBarButtonItems_);
    hiddenLeftBarButtonItems_.reset();
  }
  // Without accounts there is nothing to remove, so the manage button is left out.
  if (orderedIdentities_.empty())
    item->rightBarButtonItems.set({activityIndicatorItem_});
  else
    item->rightBarButtonItems.set({manageButton_, activityIndicatorItem_});
}

// Rows

bool SSOAccountSelectorViewController::willDisplayCell(platform::TableView& tableView,
                                                       platform::TableViewCell& cell,
                                                       platform::IndexPath indexPath) {
  VELTableViewController::willDisplayCell(tableView, cell, indexPath);
  const auto* row = dynamic_cast<const SSOAccountSelectorIdentityContentViewObject*>(
      model() ? model()->objectAtIndexPath(indexPath).get() : nullptr);
  // Rows that are not accounts, such as the add row, keep their highlight; an account keeps it
  // only if it can be selected. In remove mode no row is highlighted.
  const bool highlights = !removing_ && (!row || (row->identity() && row->identity()->canSelect()));
  if (!highlights) cell.setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  return true;
}

// Ignores taps while a switch or remove mode is active, and on accounts the filter has blocked. A
// tap on the signed-in account just closes the chooser.
bool SSOAccountSelectorViewController::accountDidSelect(const LMObjectPtr& object,
                                                        platform::IndexPath /*indexPath*/) {
  const auto* row = dynamic_cast<const SSOAccountSelectorIdentityContentViewObject*>(object.get());
  const auto identity = row ? row->identity() : nullptr;
  if (!identity || signingIn_ || removing_ || identity == identityPendingRemoval_ ||
      !identity->canSelect())
    return true;
  if (isSameUser(identity, signedInIdentity_)) {
    close();
    return false;
  }
  // Set before the delegate is called, since the completion may run within that call and clears
  // it.
  signingIn_ = true;
  const auto previous = signedInIdentity_;
  // The check mark moves at once, before the delegate has answered; a failed switch moves it back
  // to the previous account.
  updateSignedInIdentity(identity, true);
  std::weak_ptr<SSOAccountSelectorViewController> weakSelf = self();
  delegate_->accountSelectorDidSwitch(*this, previous, identity, [weakSelf, previous](bool ok) {
    const auto self = weakSelf.lock();
    if (!self) return;
    if (!ok) self->updateSignedInIdentity(previous, true);
    self->signingIn_ = false;
  });
  return false;
}

void SSOAccountSelectorViewController::addAccountDidTap(const LMObjectPtr& /*object*/,
                                                        platform::IndexPath indexPath) {
  if (signingIn_ || removing_) return;
  delegate_->accountSelectorAddAccountButtonDidTap(*this, indexPath);
}

// Signing out is a switch to no identity. With nobody signed in there is nothing to switch, and
// the chooser closes.
bool SSOAccountSelectorViewController::singleAppSignOutButtonDidTap(const LMObjectPtr& /*object*/) {
  if (signingIn_) return true;
  if (!signedInIdentity_) {
    close();
    return true;
  }
  signingIn_ = true;
  const auto previous = signedInIdentity_;
  std::weak_ptr<SSOAccountSelectorViewController> weakSelf = self();
  // The check mark is not moved ahead of the answer here. Only a failure touches the state: it
  // shows the previous account again and lets taps through.
  delegate_->accountSelectorDidSwitch(*this, previous, nullptr, [weakSelf, previous](bool ok) {
    const auto self = weakSelf.lock();
    if (!self || ok) return;
    self->updateSignedInIdentity(previous, true);
    self->signingIn_ = false;
  });
  return true;
}

// Only tells the delegate, which decides what happens to the screen. Besides the close button, a
// tap on the signed-in account and a sign-out with nobody signed in end here.
void SSOAccountSelectorViewController::close() {
  delegate_->accountSelectorDidCancel(*this, signedInIdentity_);
}

// Remove mode

void SSOAccountSelectorViewController::toggleRemove() {
  if (removing_ && identityPendingRemoval_) {
    cancelPendingRemoval();
    return;
  }
  removing_ = !removing_;
  updateHeaderBarState();
  updateTableForRemoveMode();
  if (isViewLoaded() && tableView()->numberOfSections() > 0 &&
      tableView()->numberOfRowsInSection(0) > 0) {
    // Rows have changed their meaning, so a screen reader is sent to the first one. There is no
    // cell to announce if that row is scrolled out of view.
    if (const auto cell = tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0)))
      platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged,
                                    std::shared_ptr<platform::View>(cell));
  }
}

void SSOAccountSelectorViewController::accountSelectorIdentityContentViewDidTapRemove(
    SSOAccountSelectorIdentityContentViewObject& object) {
  // Removal works on SSOIdentityPrivate; a row with any other identity, or none, is ignored.
  if (const auto identity = std::dynamic_pointer_cast<SSOIdentityPrivate>(object.identity()))
    confirmRemoval(identity);
}

// Builds the confirmation dialog and leaves showing it to the delegate. Nothing is removed until
// its handler runs, and that does nothing if the chooser is gone by then.
void SSOAccountSelectorViewController::confirmRemoval(
    const std::shared_ptr<SSOIdentityPrivate>& identity) {
  std::weak_ptr<SSOAccountSelectorViewController> weakSelf = self();
  const auto alert = VELAlertView::confirmationDialog(
      [weakSelf, identity] {
        if (const auto self = weakSelf.lock()) self->removeIdentity(identity);
      },
      text(kSSOAuthRemoveAccount));
  alert->setTitle(identity->userEmail().value_or(""));
  alert->setSubtitle(platform::format(text(kSSOAuthRemoveAccountConfirmationMessageV3),
                                      shortAppName_.value_or("")));
  alert->setUserObject(identity);
  alert->setAccessibilityIdentifier(kRemoveConfirmationIdentifier);
  delegate_->accountSelectorShowAlertView(*this, alert);
}

// Allows one removal at a time: a second request is dropped while identityPendingRemoval_ is set.
// The shield covers the view until the delegate answers or the removal is cancelled.
void SSOAccountSelectorViewController::removeIdentity(
    const std::shared_ptr<SSOIdentityPrivate>& identity) {
  if (identityPendingRemoval_) return;
  // Set before the delegate is called, because an answer given at once is checked against it.
  identityPendingRemoval_ = identity;
  setRemoveShieldShown(true);
  std::weak_ptr<SSOAccountSelectorViewController> weakSelf = self();
  delegate_->accountSelectorRemoveIdentity(
      *this, identity, [weakSelf, identity](const std::optional<platform::Error>& error) {
        const auto self = weakSelf.lock();
        // Drops outdated answers. If account A's removal is cancelled and B's is started, a late
        // answer for A finds B pending and must not lift B's shield.
        if (!self || self->identityPendingRemoval_ != identity) return;
        self->setRemoveShieldShown(false);
        self->identityPendingRemoval_.reset();
        if (!error) {
          // Has to precede refreshProfiles(), which rebuilds the rows according to removing_.
          // After an error the flag stays set, so the user remains in remove mode.
          self->removing_ = false;
          self->refreshProfiles();
        }
        self->updateHeaderBarState();
      });
}

// The pending identity is cleared last; from then on a late answer fails the comparison in
// removeIdentity(). Whether the removal itself stops is up to the delegate.
void SSOAccountSelectorViewController::cancelPendingRemoval() {
  setRemoveShieldShown(false);
  delegate_->accountSelectorDidCancelIdentityRemoval(*this);
  identityPendingRemoval_.reset();
}

void SSOAccountSelectorViewController::setRemoveShieldShown(bool shown) {
  // The manage button sits in the navigation bar, outside the shielded view, so it is disabled
  // separately.
  if (manageButton_) manageButton_->enabled.set(!shown);
  if (!shown) {
    // Hiding is harmless when no shield is up.
    if (removeShieldView_) removeShieldView_->removeFromSuperview();
    removeShieldView_.reset();
    return;
  }
  const auto view = this->view();
  removeShieldView_ = platform::View::make<SSORemoveShieldView>(view->bounds());
  // Lets the shield follow the view's size, for example on rotation, so that it keeps covering the
  // rows.
  removeShieldView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                         platform::AutoresizingFlexibleHeight);
  removeShieldView_->activityIndicator()->startAnimating();
  view->addSubview(removeShieldView_);
}
