/*
 * Declares a list screen whose state is mostly a set of optional pointers and values, where being
 * empty has a meaning. A queue that is set means its trip to the device is under way, and zones
 * that are unset mean no fetch has succeeded yet. The two finish callbacks move the screen from
 * one state to the next, so changes to these members belong there or where a trip starts.
 */
#pragma once

#include <any>
#include <memory>
#include <optional>
#include <vector>

#include "App/Classes/App/SetupDeviceUpdateListener.h"
#include "App/Classes/UI/SetupListViewController.h"
#include "SetupLib/Source/GetSupportedTimeZonesRequest.h"
#include "SetupLib/Source/PlixTimeZone.h"
#include "SetupLib/Source/SequentialAsyncOperationQueue.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "platform/core/PassKey.h"

class LoadingViewController;

// The time zones a set-up device supports, fetched from it as soon as the screen is made;
// choosing another one writes it to the device behind the loading screen.
class TimeZoneTableViewController : public SetupListViewController {
 public:
  static constexpr const char* kCellIdentifier = "TimeZoneCell";

  // Starts loading the zones at once.
  static std::shared_ptr<TimeZoneTableViewController> create(
      std::shared_ptr<SetupPlixDevice> device);
  // Public so that make_shared can reach it; the PassKey keeps other callers to create(), which
  // also starts the fetch.
  TimeZoneTableViewController(platform::PassKey<TimeZoneTableViewController>,
                              std::shared_ptr<SetupPlixDevice> device);

  // followDeviceUpdates() compares this pointer with the changed device to decide whether the list
  // reloads.
  const std::shared_ptr<SetupPlixDevice>& device() const { return device_; }
  const std::optional<std::vector<PlixTimeZone>>& timeZones() const { return timeZones_; }
  bool isLoadingTimeZones() const { return getTimezonesQueue_ != nullptr; }
  void startGetTimezonesRequest();
  void presentLoadingController();
  void didTapRetry();
  void didTapAbort();
  void getTimezonesOperationQueueDidFinish(SequentialAsyncOperationQueue& queue,
                                           const std::optional<platform::Error>& error,
                                           const std::any& contextInfo);
  void setTimezoneOperationQueueDidFinish(SequentialAsyncOperationQueue& queue,
                                          const std::optional<platform::Error>& error,
                                          const std::any& contextInfo);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  std::int32_t numberOfRowsInSection(platform::TableView& tableView, std::int32_t section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
      platform::TableView& tableView, platform::IndexPath indexPath) override;
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;

 private:
  std::weak_ptr<TimeZoneTableViewController> weakSelf();
  bool isDeviceZone(const PlixTimeZone& zone) const;
  void dismissLoading(std::function<void()> completion = {});

  std::shared_ptr<SetupPlixDevice> device_;
  // Set only while a fetch runs: made at its start, read and dropped in its callback.
  std::shared_ptr<GetSupportedTimeZonesRequest> getTimezonesRequest_;
  std::shared_ptr<SequentialAsyncOperationQueue> getTimezonesQueue_;
  std::shared_ptr<SequentialAsyncOperationQueue> setTimezoneQueue_;
  // Shared by the fetch and the write; dismissLoading() empties it.
  std::shared_ptr<LoadingViewController> loadingViewController_;
  // The row last drawn with the check mark; empty until such a cell is made.
  std::optional<platform::IndexPath> currentSelectedIndexPath_;
  // The row being written; still set after a failure, and replaced by the next pick.
  std::optional<platform::IndexPath> newSelectedIndexPath_;
  std::optional<std::vector<PlixTimeZone>> timeZones_;
  // Has to be kept for as long as the list should follow changes to the device.
  std::shared_ptr<SetupDeviceUpdateListener> deviceUpdates_;
};
