#pragma once

#include <any>
#include <memory>
#include <optional>
#include <vector>

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/App/SetupDeviceUpdateListener.h"
#include "App/Classes/UI/PlainTableViewController.h"
#include "SetupLib/Source/GetSupportedLocalesRequest.h"
#include "SetupLib/Source/PlixLocale.h"
#include "SetupLib/Source/SequentialAsyncOperationQueue.h"
#include "SetupLib/Source/SetDeviceInfoRequest.h"
#include "SetupLib/Source/SetupPlixDevice.h"

class LoadingViewController;
class VELModalView;

// The locales a device supports, read from the device, with its current one checked; choosing
// another sets it on the device. The list is fetched as soon as the screen is made. Main
// thread only.
class SettingsLocaleViewController : public PlainTableViewController {
 public:
  static constexpr const char* kReuseIdentifier = "LocaleCell";

  // Starts fetching the list.
  static std::shared_ptr<SettingsLocaleViewController> create(
      std::shared_ptr<SetupPlixDevice> device);
  explicit SettingsLocaleViewController(std::shared_ptr<SetupPlixDevice> device);

  // Sorted by name in the app's language, by plain comparison (not locale-aware).
  static std::vector<PlixLocale> sortedLocales(std::vector<PlixLocale> locales);
  // The locale's own name under its name in the app's language, or empty when that adds nothing.
  static std::string subtitleForLocale(const PlixLocale& locale);
  // What a change sends: the locale, and a 12- or 24-hour time format again, which the device
  // would otherwise drop with the new locale.
  static SetDeviceInfoRequest::FieldsToUpdate fieldsForLocale(const PlixLocale& locale,
                                                              long timeFormat);

  const std::shared_ptr<SetupPlixDevice>& device() const { return device_; }
  // None until a fetch has succeeded; sorted by name in the app's language.
  const std::optional<std::vector<PlixLocale>>& locales() const { return locales_; }
  bool isFetching() const { return getLocalesQueue_ != nullptr; }
  bool isChanging() const { return setLocaleQueue_ != nullptr; }
  const std::shared_ptr<LoadingViewController>& loadingViewController() const {
    return loadingViewController_;
  }

  void loadView() override;
  void viewDidAppear(bool animated) override;

  void presentLoadingController();
  void startGetLocalesRequest();
  // The retry dialog's buttons.
  void didTapRetry(VELModalView& dialog);
  void didTapAbort(VELModalView& dialog);

  std::int32_t numberOfRowsInSection(platform::TableView& tableView, std::int32_t section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
      platform::TableView& tableView, platform::IndexPath indexPath) override;
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;

  void getLocalesOperationQueue(SequentialAsyncOperationQueue& queue,
                                const std::optional<platform::Error>& error,
                                const std::any& contextInfo);
  void setLocaleOperationQueue(SequentialAsyncOperationQueue& queue,
                               const std::optional<platform::Error>& error,
                               const std::any& contextInfo);

 private:
  std::shared_ptr<SettingsLocaleViewController> self();
  bool isCurrentLocale(const PlixLocale& locale) const;
  void presentLoadingControllerWithText(const std::string& text);
  void dismissLoadingController(std::function<void()> completion = {});
  void scrollToCurrentLocale();
  void startSetLocaleRequest(const PlixLocale& locale);
  void popScreen();

  std::shared_ptr<SetupPlixDevice> device_;
  std::shared_ptr<GetSupportedLocalesRequest> getLocalesRequest_;
  std::shared_ptr<SequentialAsyncOperationQueue> getLocalesQueue_;
  std::shared_ptr<SequentialAsyncOperationQueue> setLocaleQueue_;
  std::shared_ptr<LoadingViewController> loadingViewController_;
  std::optional<std::vector<PlixLocale>> locales_;
  std::optional<platform::IndexPath> currentSelectedIndexPath_;
  std::optional<platform::IndexPath> newSelectedIndexPath_;
  std::shared_ptr<SetupDeviceUpdateListener> deviceUpdates_;
};
