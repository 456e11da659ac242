/*
 * Holds the state of one visit to the time format list, above all what must survive between a tap
 * and the device's answer: the running queue, the loading screen and the rows to redraw.
 */
#pragma once

#include <any>
#include <memory>
#include <optional>

#include "App/Classes/App/SetupDeviceUpdateListener.h"
#include "App/Classes/UI/SetupListViewController.h"
#include "SetupLib/Source/SequentialAsyncOperationQueue.h"
#include "SetupLib/Source/SetupPlixDevice.h"

class LoadingViewController;

// A set-up device's time format: 12-hour, 24-hour and, on newer builds, the device's default.
// Choosing another one writes it to the device behind the loading screen.
class SettingsTimeFormatViewController : public SetupListViewController {
 public:
  static constexpr const char* kCellIdentifier = "TimeFormatCell";

  explicit SettingsTimeFormatViewController(std::shared_ptr<SetupPlixDevice> device);

  const std::shared_ptr<SetupPlixDevice>& device() const { return device_; }
  bool shouldShowDefaultRow() const;
  // Accepts rows 0 to 2 and asserts on others, whether or not the default row is shown.
  static long timeFormatForRow(std::int32_t row);
  // Goes back one screen without saving; it does not stop a write that is under way.
  void didTapAbort();
  void setTimeFormatOperationQueueDidFinish(SequentialAsyncOperationQueue& queue,
                                            const std::optional<platform::Error>& error,
                                            const std::any& contextInfo);

  void viewDidLoad() override;
  std::int32_t numberOfRowsInSection(platform::TableView& tableView, std::int32_t section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
      platform::TableView& tableView, platform::IndexPath indexPath) override;
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;

 private:
  std::shared_ptr<SetupPlixDevice> device_;
  // Null when no write is running; the completion also uses it to check that the callback belongs
  // to this write.
  std::shared_ptr<SequentialAsyncOperationQueue> setTimeFormatQueue_;
  std::shared_ptr<LoadingViewController> loadingViewController_;
  // The row last drawn with the mark; empty as long as no drawn row has matched the device's
  // format.
  std::optional<platform::IndexPath> currentSelectedIndexPath_;
  std::optional<platform::IndexPath> newSelectedIndexPath_;
  std::shared_ptr<SetupDeviceUpdateListener> deviceUpdates_;
};
