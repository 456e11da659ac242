#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app-interop/VSHApp.h"
#include "app-interop/VSHAppUserPreferencesCell.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/NotificationToken.h"
#include "platform/ui/Label.h"
#include "ui-toolkit/table/VELTableViewController.h"

class VSHAppUserPreferencesController;

class VSHAppUserPreferencesDelegate {
 public:
  virtual ~VSHAppUserPreferencesDelegate() = default;
  virtual void appUserPreferencesControllerDidSelectInstallApp(
      VSHAppUserPreferencesController& controller, const std::shared_ptr<VSHApp>& app) = 0;
};

// The list of the maker's apps, one row each: a switch for an installed app decides whether
// links open in it, an install button for a missing one asks the delegate to offer it. The list
// is read again on every return to the foreground.
class VSHAppUserPreferencesController : public VELTableViewController,
                                        public VSHAppUserPreferenceCellDelegate {
  struct PassKey {};

 public:
  static constexpr float kRowHeight = 40;
  static constexpr const char* kCellIdentifier = "AppsCellIdentifier";

  // Listens for the return to the foreground on the centre.
  static std::shared_ptr<VSHAppUserPreferencesController> create(
      std::vector<std::shared_ptr<VSHApp>> appsList,
      platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter());
  VSHAppUserPreferencesController(PassKey, std::vector<std::shared_ptr<VSHApp>> appsList);

  const std::vector<std::shared_ptr<VSHApp>>& appsList() const { return appsList_; }
  std::shared_ptr<VSHAppUserPreferencesDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VSHAppUserPreferencesDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::shared_ptr<platform::Label>& headerLabel() const { return headerLabel_; }

  void viewDidLoad() override;

  std::optional<std::int32_t> numberOfSectionsInTableView(platform::TableView& tableView) override;
  std::int32_t numberOfRowsInSection(platform::TableView& tableView, std::int32_t section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
      platform::TableView& tableView, platform::IndexPath indexPath) override;
  std::optional<float> heightForRowAtIndexPath(platform::TableView& tableView,
                                               platform::IndexPath indexPath) override;

  void appUserPreferenceCellDidSelectInstall(VSHAppUserPreferencesCell& cell) override;

 private:
  static std::string localizedString(const std::string& key, const std::string& fallback);

  std::vector<std::shared_ptr<VSHApp>> appsList_;
  std::weak_ptr<VSHAppUserPreferencesDelegate> delegate_;
  std::shared_ptr<platform::Label> headerLabel_;
  platform::NotificationToken foregroundToken_;
};
