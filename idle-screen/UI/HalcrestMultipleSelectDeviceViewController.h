#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "idle-screen/HalcrestManagerDelegate.h"
#include "idle-screen/UI/HalcrestMultipleSelectDeviceViewControllerDelegate.h"
#include "idle-screen/UI/HalcrestSettingsBaseViewController.h"

class HalcrestPlixDevice;
class SpinnerView;

// A modal screen on which the user picks, among the devices on the local network that are not
// linked yet, several at once and links them all, one after the other. Presented as the root of
// its own toolkit navigation controller. Main thread only.
class HalcrestMultipleSelectDeviceViewController : public HalcrestSettingsBaseViewController,
                                                   public HalcrestManagerDelegate {
 public:
  using Device = std::shared_ptr<HalcrestPlixDevice>;
  using Devices = std::vector<Device>;
  // Keyed by app device id.
  using SelectedDevices = std::map<std::string, Device>;
  static constexpr const char* kDoneAction = "didTapDoneWithSelectDevices:";
  static constexpr float kRowHeight = 55;

  HalcrestMultipleSelectDeviceViewController();
  ~HalcrestMultipleSelectDeviceViewController() override;

  std::shared_ptr<HalcrestMultipleSelectDeviceViewControllerDelegate> delegate() const {
    return delegate_.lock();
  }
  void setDelegate(std::weak_ptr<HalcrestMultipleSelectDeviceViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // None until the first tap on a row.
  const std::optional<SelectedDevices>& selectedDevices() const { return selectedDevices_; }
  const Devices& devices() const { return devices_; }

  void didTapDoneWithSelectDevices();
  // Links the devices one after the other, each only when the one before has answered; the
  // completion hears whether every link succeeded, after the user has been told of a failure.
  void linkDevices(Devices devices, std::function<void(bool)> completion);
  // The first device with that app device id, or INT32_MAX.
  static std::int32_t indexForDeviceInArray(const Devices& devices, const std::string& appDeviceID);

  void loadView() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;

  // HalcrestManagerDelegate
  void halcrestDeviceDidComeOnline(const std::shared_ptr<HalcrestPlixDevice>& device) override;
  void halcrestDeviceDidGoOffline(const std::shared_ptr<HalcrestPlixDevice>& device) override;

  // Table
  std::int32_t numberOfRowsInSection(platform::TableView& tableView, std::int32_t section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
      platform::TableView& tableView, platform::IndexPath indexPath) override;
  std::optional<float> heightForRowAtIndexPath(platform::TableView& tableView,
                                               platform::IndexPath indexPath) override;
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;

 private:
  struct LinkChain;

  void linkNext(const std::shared_ptr<LinkChain>& chain);
  void linkSelectedDevices();
  void dismissWithSuccess(bool success);
  bool isLinked(const std::string& appDeviceID) const;

  Devices devices_;
  Devices linkedDevices_;
  std::optional<SelectedDevices> selectedDevices_;
  std::weak_ptr<HalcrestMultipleSelectDeviceViewControllerDelegate> delegate_;
  std::shared_ptr<SpinnerView> spinner_;
};
