/*
 * Connects the side view, the signed-in user and the app delegate's state changes. start wires
 * them together once: the user first, then the profile source built on its sign-in service, then
 * the side view that reads both. After that, row choices go through a short delay to the app
 * delegate, which reports the current state back through markAppState. Profile changes reach the
 * side view from three places: the saved sign-in at start, the state notification, and the end of
 * a sign-in flow. Delayed and stored callbacks hold the panel weakly and do nothing once it has
 * gone.
 */
#include "App/Classes/UI/NavigationPanelController.h"

#include <algorithm>

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppUserSignInScreens.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/CollectionView.h"
#include "ui-toolkit/side-view/VELSideViewContentView.h"

namespace {

// One panel row: the key of its localized title, its image name and the app state it leads to.
struct Row {
  const char* titleKey;
  const char* image;
  std::int32_t appState;
};

// The position in this table is the row number everywhere: the items, appStateForRow and
// markAppState all index by it. Reordering moves rows on screen, and a new row needs kRowCount
// raised too.
constexpr std::array<Row, NavigationPanelController::kRowCount> kRows{{
    {"DEVICES_NAV_TITLE", "nav_item_devices", AppDelegate::kAppStateDeviceList},
    {"LEARN_NAV_TITLE", "nav_item_learn", AppDelegate::kAppStateLearn},
    {"HALCREST_NAV_TITLE", "nav_item_halcrest", AppDelegate::kAppStateIdleScreenHome},
    {"DISCOVER_NAV_TITLE", "nav_item_discover", AppDelegate::kAppStateApps},
    {"SETTINGS_NAV_TITLE", "gear", AppDelegate::kAppStateSettings},
}};

// The panel's own look.
constexpr std::uint32_t kAppPanelAppearance = 1;

}  // namespace

std::shared_ptr<NavigationPanelController> NavigationPanelController::create(
    std::shared_ptr<platform::ViewController> mainViewController,
    std::shared_ptr<platform::UserDefaults> defaults, std::shared_ptr<SSOService> service,
    ControllerOf controllerOf) {
  // Wiring is kept out of the constructor because start calls shared_from_this, which needs a
  // shared pointer to own the panel already.
  auto panel = std::make_shared<NavigationPanelController>();
  panel->controllerOf_ = std::move(controllerOf);
  panel->start(std::move(mainViewController), std::move(defaults), std::move(service));
  return panel;
}

NavigationPanelController::NavigationPanelController()
    : VELPanelViewController(kAppPanelAppearance) {
  // The items are made before start sets the panel as data source, so itemAtIndexPath has them
  // from the first request.
  for (std::size_t row = 0; row < kRowCount; ++row) {
    sideViewItems_[row] = VELSideViewItem::sideViewItemWithTitle(
        AppLocalizedString(kRows[row].titleKey), AppImageNamed(kRows[row].image));
  }
}

std::optional<std::int32_t> NavigationPanelController::appStateForRow(std::int32_t row) {
  // The range is checked on the signed value, before the cast would turn a negative row into a
  // huge index.
  if (row < 0 || row >= static_cast<std::int32_t>(kRowCount)) return std::nullopt;
  return kRows[static_cast<std::size_t>(row)].appState;
}

void NavigationPanelController::start(std::shared_ptr<platform::ViewController> mainViewController,
                                      std::shared_ptr<platform::UserDefaults> defaults,
                                      std::shared_ptr<SSOService> service) {
  const auto self = std::static_pointer_cast<NavigationPanelController>(
      platform::ViewController::shared_from_this());
  appUser_ = AppUser::create(std::make_shared<AppUserSignInScreens>(), std::move(defaults),
                             std::move(service));
  // A browser sign-in that came back through the launch URL is completed here.
  const auto app = AppDelegate::shared();
  appUser_->ssoService()->applicationDidFinishLaunchingWithOptions(
      app ? app->launchOptions().url : std::nullopt, {});

  profileDataSource_ = SSOProfileInterfaceDataSource::create(appUser_->ssoService());
  sideView_ = VELSideViewController::create();
  sideView_->setDelegate(self);
  sideView_->setItemDataSource(self);
  sideView_->setProfileDataSource(profileDataSource_);
  // The link goes both ways: the side view asks the source for profiles, and the source reports to
  // the side view.
  profileDataSource_->setDelegate(sideView_);

  if (const auto saved = appUser_->savedUserIdentity()) {
    appUser_->signInAndAuthorizeIdentity(saved, {});
    // The library may have finished at once; a later end comes through the state notification.
    sideView_->setSelectedProfile(profileOfSignedInUser());
  } else {
    sideView_->setSelectedProfile(nullptr);
  }

  // Calls the base version directly, because this controller is already a platform one and needs
  // no conversion through controllerOf_.
  VELPanelViewController::setMainViewController(std::move(mainViewController));
  setPanelViewController(sideView_);

  std::weak_ptr<NavigationPanelController> weakSelf = self;
  // Registered after the saved sign-in was started, so a change posted during that call is not
  // heard here; the direct read of the profile above covers it. Only notifications from this
  // panel's own user are listened to.
  signInStateObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      kAppUserSignInStateChangeNotification, appUser_.get(),
      [weakSelf](const platform::Notification& notification) {
        if (const auto strong = weakSelf.lock()) strong->handleSignInStateChange(notification);
      });
}

std::shared_ptr<VELSideViewProfile> NavigationPanelController::profileOfSignedInUser() const {
  const auto& identity = appUser_->ssoIdentity();
  // Null while the user has no identity, which the side view is given as no selected profile.
  return identity ? profileDataSource_->profileForIdentity(*identity) : nullptr;
}

void NavigationPanelController::handleSignInStateChange(
    const platform::Notification& notification) {
  const auto* state = notification.userInfoValue<std::int32_t>(kAppUserSignInStateChangeKey);
  // While signing in, the profile shown stays as it is. Any state other than signed in clears it.
  if (!state || *state == AppUser::kSigningIn) return;
  sideView_->setSelectedProfile(*state == AppUser::kSignedIn ? profileOfSignedInUser() : nullptr);
}

bool NavigationPanelController::canPerformAction(std::string_view action,
                                                 const platform::Responder* sender) const {
  // Must accept the same action names that performAction handles.
  return action == kNavButtonAction || VELPanelViewController::canPerformAction(action, sender);
}

void NavigationPanelController::performAction(std::string_view action,
                                              platform::Responder* sender) {
  if (action == kNavButtonAction)
    setPanelHidden(false, true);
  else
    VELPanelViewController::performAction(action, sender);
}

void NavigationPanelController::setMainViewController(
    std::shared_ptr<AppViewController> controller) {
  // A controllerOf_ function takes over the conversion entirely. Without one the screen must
  // itself be a view controller; the cast gives null otherwise and the assertion catches it.
  auto screen = controllerOf_ ? controllerOf_(controller)
                              : std::dynamic_pointer_cast<platform::ViewController>(controller);
  PLATFORM_ASSERT(screen != nullptr, "The panel's main screen must be a view controller");
  VELPanelViewController::setMainViewController(std::move(screen));
}

std::shared_ptr<AppViewController> NavigationPanelController::presentedViewController() const {
  // Null both when nothing is presented and when what is presented is not an app screen, such as a
  // plain platform controller. Code here that needs to know about any presented controller
  // therefore calls the base version.
  return std::dynamic_pointer_cast<AppViewController>(
      platform::ViewController::presentedViewController());
}

void NavigationPanelController::showMainScreenAlone() {
  // The screen shown now came later than a row chosen just before: that row's screen must not
  // follow it.
  pendingNavigations_.clear();
  setPanelHidden(true, false);
  // A sign-in page taken away from outside ends its flow as a cancel.
  if (platform::ViewController::presentedViewController()) dismissViewController(false);
}

void NavigationPanelController::markAppState(std::int32_t state) {
  // For the settings state this finds the fifth entry, so item 4 of section 0 is selected.
  const auto row = std::find_if(kRows.begin(), kRows.end(), [state](const Row& candidate) {
    return candidate.appState == state;
  });
  if (row != kRows.end()) {
    sideView_->selectItemAtIndexPath(
        platform::IndexPath::forItem(static_cast<std::int32_t>(row - kRows.begin()), 0));
    return;
  }
  // States without a row leave nothing selected. The list's own selection is cleared as well, but
  // only while the side view shows its items.
  sideView_->selectItemAtIndexPath(std::nullopt);
  const auto& content = sideView_->contentView();
  if (!content || sideView_->viewMode() != VELSideViewController::kViewModeItems) return;
  auto& list = *content->collectionView();
  for (const auto& path : list.indexPathsForSelectedItems())
    list.deselectItemAtIndexPath(path, false);
}

std::optional<std::int32_t> NavigationPanelController::numberOfItemSections(platform::Responder&) {
  return 1;
}

std::int32_t NavigationPanelController::numberOfItemsInSection(platform::Responder&, std::int32_t) {
  return static_cast<std::int32_t>(kRowCount);
}

std::shared_ptr<VELSideViewItem> NavigationPanelController::itemAtIndexPath(
    platform::Responder&, const platform::IndexPath& path) {
  // The section is not looked at, as there is only one.
  if (path.row < 0 || path.row >= static_cast<std::int32_t>(kRowCount)) return nullptr;
  return sideViewItems_[static_cast<std::size_t>(path.row)];
}

bool NavigationPanelController::didSelectItemAtIndexPath(VELSideViewController&,
                                                         const platform::IndexPath& path) {
  // The panel starts closing now, and the state change follows 0.2 s later. Handles are kept by
  // path, so choosing a different row does not replace this one.
  setPanelHidden(true, true);
  // A second choice of the same row within the delay replaces the first; the handle of a
  // navigation that ran stays until then.
  std::weak_ptr<NavigationPanelController> weakSelf =
      std::static_pointer_cast<NavigationPanelController>(
          platform::ViewController::shared_from_this());
  pendingNavigations_[path] =
      platform::RunLoop::main().postAfter(kNavigationDelay, [weakSelf, path] {
        if (const auto strong = weakSelf.lock()) strong->navigateToViewAtIndex(path);
      });
  return true;
}

void NavigationPanelController::navigateToViewAtIndex(const platform::IndexPath& indexPath) {
  const auto state = appStateForRow(indexPath.row);
  const auto app = AppDelegate::shared();
  // A row outside the table, or no application delegate, makes this do nothing.
  if (state && app) app->transitionToAppState(*state);
}

bool NavigationPanelController::requestedSwitchToProfile(
    VELSideViewController&, const std::shared_ptr<VELSideViewProfile>& profile, std::int32_t,
    std::function<void(bool success)> completion) {
  // No profile means signing out. Every path answers true, meaning the request was taken; whether
  // the switch worked is told through completion alone, which may be empty.
  if (!profile) {
    appUser_->signOut();
    if (completion) completion(true);
    return true;
  }
  const auto identity = profileDataSource_->identityForProfile(*profile);
  // A profile that no longer maps to an identity fails at once, without touching the user now
  // signed in.
  if (!identity) {
    if (completion) completion(false);
    return true;
  }
  // The side view shows the new profile only for a switch that succeeded.
  appUser_->signInAndAuthorizeIdentity(
      identity, [completion = std::move(completion)](const std::optional<platform::Error>& error) {
        // Success is simply the absence of an error.
        if (completion) completion(!error.has_value());
      });
  return true;
}

bool NavigationPanelController::showManageProfilesView(VELSideViewController& controller) {
  // Managing profiles takes the same route as signing in: an account switch when a profile is
  // selected, otherwise a new sign-in.
  return showSignInView(controller);
}

bool NavigationPanelController::showSignInView(VELSideViewController&) {
  setPanelHidden(true, true);
  if (sideView_->selectedProfile()) {
    appUser_->startSwitchAccountFlow();
    return true;
  }
  // Kept in a member so that the controller outlives this call while the flow runs; the callback
  // drops it at the end.
  signInController_ = SSOInterfaceController::create(appUser_->ssoService());
  std::weak_ptr<NavigationPanelController> weakSelf =
      std::static_pointer_cast<NavigationPanelController>(
          platform::ViewController::shared_from_this());
  signInController_->startSignIn([weakSelf](const auto& identity, const auto&) {
    const auto strong = weakSelf.lock();
    if (!strong) return;
    strong->signInController_.reset();
    // A flow that ended without an identity leaves the user and the selected profile unchanged.
    if (!identity) return;
    // Its error is not shown: the sign-in screens have told the user already.
    strong->appUser_->authorizeWithIdentity(identity);
    // Read after the authorize call because the profile comes from the user's identity, not from
    // the one passed to this callback.
    strong->sideView_->setSelectedProfile(strong->profileOfSignedInUser());
  });
  return true;
}
