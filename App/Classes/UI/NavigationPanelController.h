#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "App/Classes/App/AppScreens.h"
#include "App/Classes/App/AppUser.h"
#include "Shared/SSOAuth/UI/SSOInterfaceController.h"
#include "Shared/SSOAuth/UI/SSOProfileInterfaceDataSource.h"
#include "platform/core/NotificationToken.h"
#include "platform/core/RunLoop.h"
#include "ui-toolkit/panels/VELPanelViewController.h"
#include "ui-toolkit/side-view/VELSideViewController.h"
#include "ui-toolkit/side-view/VELSideViewControllerDelegate.h"
#include "ui-toolkit/side-view/VELSideViewItem.h"
#include "ui-toolkit/side-view/VELSideViewItemDataSource.h"

// The app's sliding side panel around the main screen of most app states: five rows that move
// the app to another state, and the signed-in account's profile with sign-in, account switch
// and sign-out. Each panel makes its own signed-in user, which signs the saved identity in
// again. Main thread only.
class NavigationPanelController : public VELPanelViewController,
                                  public AppNavigationPanel,
                                  public VELSideViewControllerDelegate,
                                  public VELSideViewItemDataSource {
 public:
  static constexpr std::size_t kRowCount = 5;
  // Rows move the app only once the panel has had time to close.
  static constexpr double kNavigationDelay = 0.2;

  // The view controller that shows a screen the app delegate hands over.
  using ControllerOf = std::function<std::shared_ptr<platform::ViewController>(
      const std::shared_ptr<AppViewController>& screen)>;

  // defaults and service: the signed-in user's (the standard ones when null). controllerOf:
  // the screen itself as a view controller when empty.
  static std::shared_ptr<NavigationPanelController> create(
      std::shared_ptr<platform::ViewController> mainViewController,
      std::shared_ptr<platform::UserDefaults> defaults = nullptr,
      std::shared_ptr<SSOService> service = nullptr, ControllerOf controllerOf = {});
  NavigationPanelController();

  // The app state of a row; none for other rows.
  static std::optional<std::int32_t> appStateForRow(std::int32_t row);

  const std::shared_ptr<VELSideViewController>& sideViewController() const { return sideView_; }
  const std::shared_ptr<SSOProfileInterfaceDataSource>& profileDataSource() const {
    return profileDataSource_;
  }
  void navigateToViewAtIndex(const platform::IndexPath& indexPath);
  void handleSignInStateChange(const platform::Notification& notification);

  // AppNavigationPanel: the screens the app delegate hands over are platform controllers.
  using VELPanelViewController::setMainViewController;
  void setMainViewController(std::shared_ptr<AppViewController> controller) override;
  std::shared_ptr<AppUser> appUser() const override { return appUser_; }
  std::shared_ptr<AppViewController> presentedViewController() const override;
  void showMainScreenAlone() override;
  void markAppState(std::int32_t state) override;

  // The side-panel button's action, sent up the responder chain from a screen inside the panel,
  // opens the panel.
  static constexpr std::string_view kNavButtonAction = "didTapNavButton:";
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;

  // Item data source.
  std::optional<std::int32_t> numberOfItemSections(platform::Responder& container) override;
  std::int32_t numberOfItemsInSection(platform::Responder& container,
                                      std::int32_t section) override;
  std::shared_ptr<VELSideViewItem> itemAtIndexPath(platform::Responder& container,
                                                   const platform::IndexPath& path) override;

  // Side view.
  bool didSelectItemAtIndexPath(VELSideViewController& controller,
                                const platform::IndexPath& path) override;
  bool requestedSwitchToProfile(VELSideViewController& controller,
                                const std::shared_ptr<VELSideViewProfile>& profile,
                                std::int32_t index,
                                std::function<void(bool success)> completion) override;
  bool implementsShowManageProfilesView() const override { return true; }
  bool showManageProfilesView(VELSideViewController& controller) override;
  bool showSignInView(VELSideViewController& controller) override;

 private:
  void start(std::shared_ptr<platform::ViewController> mainViewController,
             std::shared_ptr<platform::UserDefaults> defaults, std::shared_ptr<SSOService> service);
  std::shared_ptr<VELSideViewProfile> profileOfSignedInUser() const;

  ControllerOf controllerOf_;
  std::array<std::shared_ptr<VELSideViewItem>, kRowCount> sideViewItems_;
  std::shared_ptr<AppUser> appUser_;
  std::shared_ptr<SSOProfileInterfaceDataSource> profileDataSource_;
  std::shared_ptr<VELSideViewController> sideView_;
  std::shared_ptr<SSOInterfaceController> signInController_;
  // The latest navigation asked for each row.
  std::map<platform::IndexPath, platform::TaskHandle> pendingNavigations_;
  platform::NotificationToken signInStateObserver_;
};
