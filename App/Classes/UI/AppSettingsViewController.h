#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Classes/UI/PlainTableViewController.h"
#include "app-interop/VSHApp.h"
#include "app-interop/VSHAppUserPreferencesController.h"
#include "app-interop/VSHOpenInAppController.h"
#include "ui-toolkit/web-view/VELWebViewController.h"
#include "ui-toolkit/web-view/VELWebViewControllerDelegate.h"

// The app's own settings: the maker's apps, help and feedback; terms, privacy and open-source
// licences; and the app's version. Web pages open in the toolkit's web screen and get their
// title once loaded. Main thread only.
class AppSettingsViewController : public PlainTableViewController,
                                  public VELWebViewControllerDelegate,
                                  public VSHAppUserPreferencesDelegate {
 public:
  enum Section : std::int32_t { kSectionApps = 0, kSectionTerms = 1, kSectionVersion = 2 };
  static constexpr const char* kMakerSiteHost = "www.veltra.example";
  static constexpr const char* kGenericCellIdentifier = "GenericCell";
  static constexpr const char* kVersionCellIdentifier = "VersionCell";

  // The maker's apps the screen offers, in order.
  static const std::vector<std::string>& veltraAppNames();

  // openInAppController: made from the app's known-apps list on first need when null.
  static std::shared_ptr<AppSettingsViewController> create(
      std::shared_ptr<VSHOpenInAppController> openInAppController = nullptr);
  explicit AppSettingsViewController(std::shared_ptr<VSHOpenInAppController> openInAppController);

  // The page of a web row: help (0, 1), terms (1, 0), privacy (1, 1) or licences (1, 2).
  static std::optional<platform::Url> webPageURL(platform::IndexPath indexPath);
  // Made on first need and kept.
  const std::shared_ptr<VSHOpenInAppController>& openInAppController();
  const std::optional<platform::IndexPath>& activeWebView() const { return activeWebView_; }

  void loadView() override;

  std::optional<std::int32_t> numberOfSectionsInTableView(platform::TableView&) override;
  std::int32_t numberOfRowsInSection(platform::TableView& tableView, std::int32_t section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
      platform::TableView& tableView, platform::IndexPath indexPath) override;
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;

  bool webViewControllerDidFinishLoad(VELWebViewController& controller) override;

  void didTapVeltraApps();
  void didTapFeedback();
  // Opens the app's store page.
  void appUserPreferencesControllerDidSelectInstallApp(VSHAppUserPreferencesController& controller,
                                                       const std::shared_ptr<VSHApp>& app) override;

 private:
  std::shared_ptr<platform::TableViewCell> cellForTableView(platform::TableView& tableView,
                                                            const std::string& text);
  std::shared_ptr<platform::TableViewCell> versionCellForTableView(platform::TableView& tableView);
  void pushWebViewControllerForIndexPath(platform::IndexPath indexPath);
  void push(const std::shared_ptr<platform::ViewController>& controller);

  std::shared_ptr<VSHOpenInAppController> openInAppController_;
  std::optional<platform::IndexPath> activeWebView_;
};
