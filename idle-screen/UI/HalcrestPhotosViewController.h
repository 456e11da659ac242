#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "halcrest_user_settings_root.pb.h"
#include "idle-screen/Album.h"
#include "idle-screen/UI/HalcrestSettingsBaseViewController.h"
#include "platform/core/Notification.h"
#include "platform/core/NotificationToken.h"

namespace platform {
class Switch;
}
class HalcrestEmptyView;
class SpinnerView;

// The personal-photos setting: one switch for the user's own photos on the idle screen and,
// while it is on, the user's albums to choose from. The chosen albums are stored with the
// album-picker setting; personal photos count as on only with at least one album chosen.
class HalcrestPhotosViewController : public HalcrestSettingsBaseViewController {
 public:
  using Settings = std::shared_ptr<halcrest::UserSettings>;
  static constexpr float kAlbumRowHeight = 60;
  // Hosts whose album pictures may be fetched with the user's authorization.
  static const std::set<std::string>& thumbnailHosts();

  HalcrestPhotosViewController(Settings settings, halcrest::UserSettingMetadata settingMetadata);
  ~HalcrestPhotosViewController() override;

  const Settings& settings() const { return settings_; }
  // None until the first load.
  const std::optional<std::vector<Album>>& albums() const { return albums_; }
  // The chosen albums' ids, as decimal text.
  const std::set<std::string>& selectedAlbums() const { return selectedAlbums_; }
  bool personalPhotosEnabled() const { return personalPhotosEnabled_; }
  // The empty page under the switch, while there is no album to show.
  const std::shared_ptr<HalcrestEmptyView>& emptyView() const { return emptyView_; }

  void initializeDataModel();
  void reloadData();
  void reloadAlbums();
  void saveSettings();
  void didTapToggleButton(platform::Switch& sender);
  void handleSettingsChanged(const platform::Notification& notification);
  void applicationWillEnterForeground(const platform::Notification& notification);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Table
  std::optional<std::int32_t> numberOfSectionsInTableView(platform::TableView& tableView) override;
  std::int32_t numberOfRowsInSection(platform::TableView& tableView, std::int32_t section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
      platform::TableView& tableView, platform::IndexPath indexPath) override;
  std::optional<std::string> titleForHeaderInSection(platform::TableView& tableView,
                                                     std::int32_t section) override;
  std::optional<float> heightForHeaderInSection(platform::TableView& tableView,
                                                std::int32_t section) override;
  std::optional<float> heightForRowAtIndexPath(platform::TableView& tableView,
                                               platform::IndexPath indexPath) override;
  std::optional<std::shared_ptr<platform::View>> viewForFooterInSection(
      platform::TableView& tableView, std::int32_t section) override;
  std::optional<float> heightForFooterInSection(platform::TableView& tableView,
                                                std::int32_t section) override;
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;

 private:
  bool showsAlbums() const;
  std::shared_ptr<platform::TableViewCell> toggleCell(platform::TableView& tableView);
  std::shared_ptr<platform::TableViewCell> albumCell(platform::TableView& tableView,
                                                     platform::IndexPath indexPath);
  void fetchThumbnail(const Album& album, platform::IndexPath indexPath);
  void showAlbumsError();

  Settings settings_;
  halcrest::UserSettingMetadata settingMetadata_;
  std::optional<std::vector<Album>> albums_;
  std::set<std::string> selectedAlbums_;
  bool personalPhotosEnabled_ = false;
  std::shared_ptr<HalcrestEmptyView> emptyView_;
  std::shared_ptr<SpinnerView> spinner_;
  std::vector<platform::NotificationToken> observers_;
};
