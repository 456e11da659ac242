#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "halcrest_user_settings_root.pb.h"
#include "idle-screen/UI/HalcrestSettingsBaseViewController.h"
#include "idle-screen/UI/SearchLocation.h"
#include "platform/core/Json.h"
#include "platform/ui/SearchBar.h"

// Posted with the chosen place (a halcrest::Location) as its object.
inline constexpr const char* kWeatherLocationAdded = "kWeatherLocationAdded";

// A modal search for the cities of the weather setting: what the user types is completed by the
// places web service, and the chosen city's coordinates are asked of it before the city leaves
// the screen in the kWeatherLocationAdded notification. Main thread only.
class HalcrestWeatherLocationSearchViewController : public HalcrestSettingsBaseViewController,
                                                    public platform::SearchBarDelegate {
 public:
  using Settings = std::shared_ptr<halcrest::UserSettings>;

  HalcrestWeatherLocationSearchViewController(Settings settings,
                                              halcrest::UserSettingMetadata settingMetadata);
  ~HalcrestWeatherLocationSearchViewController() override;

  const std::shared_ptr<platform::SearchBar>& searchBar() const { return searchBar_; }
  const std::vector<SearchLocation>& searchLocations() const { return searchLocations_; }

  // Empties the results, then asks for the completions of the text (nothing for empty text).
  void performSearch(const std::string& text);
  void parsePrediction(const platform::Json& prediction);
  void fetchPlaceDetails(const std::string& name, const std::string& placeID);

  void loadView() override;
  void viewDidAppear(bool animated) override;

  // Search bar
  void searchBarTextDidChange(platform::SearchBar& bar, const std::string& searchText) override;
  void searchBarSearchButtonClicked(platform::SearchBar& bar) override;
  void searchBarCancelButtonClicked(platform::SearchBar& bar) override;
  bool scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;

  // Table
  std::int32_t numberOfRowsInSection(platform::TableView& tableView, std::int32_t section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
      platform::TableView& tableView, platform::IndexPath indexPath) override;
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;

 private:
  void searchAnswered(const platform::Json& answer);
  void detailsAnswered(const std::string& name, const platform::Json& answer);

  Settings settings_;
  halcrest::UserSettingMetadata settingMetadata_;
  std::shared_ptr<platform::SearchBar> searchBar_;
  std::vector<SearchLocation> searchLocations_;
  // Held while the result list changes.
  std::mutex searchLocationsLock_;
};
