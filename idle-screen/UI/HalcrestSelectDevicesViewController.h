#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "idle-screen/HalcrestManagerDelegate.h"
#include "idle-screen/UI/HalcrestSettingsBaseViewController.h"

class HalcrestPlixDevice;
class VELModalView;

// Links devices to the account and unlinks them, one tap each: one alphabetical list of the
// devices on the local network and those the backend reports as linked, each with whether it
// can be reached and since when it is linked. Main thread only.
class HalcrestSelectDevicesViewController : public HalcrestSettingsBaseViewController,
                                            public HalcrestManagerDelegate {
 public:
  using Device = std::shared_ptr<HalcrestPlixDevice>;
  static constexpr float kRowHeight = 77;

  HalcrestSelectDevicesViewController();
  ~HalcrestSelectDevicesViewController() override;

  // Keyed by app device id.
  const std::map<std::string, Device>& devices() const { return devices_; }
  // The rows' app device ids, in friendly-name order.
  const std::vector<std::string>& indexedDevices() const { return indexedDevices_; }
  const std::optional<std::string>& updateLinkDeviceID() const { return updateLinkDeviceID_; }

  // Before the first listed device whose name, ignoring case, is not before the device's.
  std::int32_t insertionIndexForDevice(const Device& device) const;
  // The action of the link confirmation and of its retry: links the dialog's user object.
  void didConfirmLinkDevice(VELModalView& dialog);
  void unlinkDevice(const Device& device);
  void refreshRowForDevice(const Device& device);

  void loadView() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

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
  void insertDevice(const Device& device);
  void confirmLink(const Device& device);
  void updateLink(const Device& device, bool link);
  void showUpdateError(const Device& device, bool link);
  std::string descriptionOf(const HalcrestPlixDevice& device) const;
  std::shared_ptr<platform::View> accessoryFor(const HalcrestPlixDevice& device) const;
  std::optional<std::int32_t> rowOf(const std::string& appDeviceID) const;

  std::map<std::string, Device> devices_;
  std::vector<std::string> indexedDevices_;
  std::optional<std::string> updateLinkDeviceID_;
};
