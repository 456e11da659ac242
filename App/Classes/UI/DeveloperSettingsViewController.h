/*
 * Declares a grouped table screen with one row per environment, whose chosen number is kept in
 * user defaults under a single key. The overrides fill the table from that number and change it on
 * a tap.
 */
#pragma once

#include <memory>

#include "App/Classes/UI/PlainTableViewController.h"
#include "platform/core/UserDefaults.h"

// Lets a developer choose the backend environment of the idle-screen feature. Main thread only.
class DeveloperSettingsViewController : public PlainTableViewController {
 public:
  static constexpr const char* kReuseIdentifier = "EnvironmentCell";
  // Holds the row index as an integer, so reordering the names would change what a stored number
  // means.
  static constexpr const char* kEnvironmentKey = "HalcrestEnvironment";

  // defaults: the standard user defaults when null.
  static std::shared_ptr<DeveloperSettingsViewController> create(
      std::shared_ptr<platform::UserDefaults> defaults = nullptr);
  // Takes the defaults as they are, without create's replacement for null.
  explicit DeveloperSettingsViewController(std::shared_ptr<platform::UserDefaults> defaults);

  void loadView() override;

  std::int32_t numberOfRowsInSection(platform::TableView& tableView, std::int32_t section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
      platform::TableView& tableView, platform::IndexPath indexPath) override;
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;

 private:
  std::shared_ptr<platform::UserDefaults> defaults_;
};
