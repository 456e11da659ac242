#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SetupLib/Source/AsyncOperation.h"
#include "SetupLib/Source/GetDeviceInfoRequestAsyncOperation.h"
#include "SetupLib/Source/SSDPDeviceScanner.h"
#include "SetupLib/Source/SetupDeviceScannerListener.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "platform/core/PassKey.h"

// The device scanner of set-up: a discovered device is reported online only once its info has
// been read from its set-up API. A device whose info could not be read, or that the app
// removed, is read again while it goes on answering searches, each read at most once per
// back-off. A device found again, by this scan or a later one, is read into the record listed
// before while anyone still holds that: the screens that show the device, and whatever they
// change in it, keep one record with the list. Main thread only; its own listeners are held
// weakly.
class SetupDeviceScanner : public SSDPDeviceScanner, public AsyncOperationDelegate {
 public:
  // The first read again comes this long after the failure or the removal; each read again
  // that fails doubles the wait, up to kMaxRereadDelay.
  static constexpr double kFirstRereadDelay = 4.0;
  static constexpr double kMaxRereadDelay = 30.0;

  static std::shared_ptr<SetupDeviceScanner> create(std::string userAgent,
                                                    SSDPSearchEndpoint endpoint = {});
  ~SetupDeviceScanner() override;

  void startScan() override;
  void stopScan() override;

  // The devices whose info was read, in the order they became ready.
  std::vector<std::shared_ptr<SetupPlixDevice>> setupDevices() const { return setupDevices_; }
  // Seconds since 1970 when the last scan started.
  double ssdpScanStartTime() const { return ssdpScanStartTime_; }
  void setSsdpScanStartTime(double seconds) { ssdpScanStartTime_ = seconds; }

  void addSetupListener(std::weak_ptr<SetupDeviceScannerListener> listener);
  void removeSetupListener(const std::shared_ptr<SetupDeviceScannerListener>& listener);

  // Lists a device unless an equal one is listed, and reports it online.
  void addSetupDevice(const std::shared_ptr<SetupPlixDevice>& device);
  // Unlists the first device equal to this one and reports the given device offline.
  void removeSetupDevice(const std::shared_ptr<SetupPlixDevice>& device);
  void notifySetupDeviceWasUpdated(const std::shared_ptr<SetupPlixDevice>& device);
  // Cancels every device-info read and forgets every device, without reports.
  void clearScannedDevices();

  // From the base scanner, through the weak listener.
  void notifyScanDidStart();
  void notifyScanDidStop();
  void deviceDidComeOnline(const std::shared_ptr<SSDPDevice>& device);
  void deviceDidGoOffline(const std::shared_ptr<SSDPDevice>& device);
  void deviceDidAnswerAgain(const std::shared_ptr<SSDPDevice>& device);
  // Passed on to the set-up listeners as it is: a device may answer long before it is read.
  void deviceDidAnswerSearch(const std::string& deviceID);

  // A device-info read has finished.
  void asyncOperation(AsyncOperation& operation,
                      const std::optional<platform::Error>& error) override;

  SetupDeviceScanner(platform::PassKey<SetupDeviceScanner>, std::string userAgent,
                     SSDPSearchEndpoint endpoint);

 protected:
  const char* className() const override { return "SetupDeviceScanner"; }

 private:
  using Operation = std::shared_ptr<GetDeviceInfoRequestAsyncOperation>;
  // A device known to answer but not listed: when it may be read again, and the wait after
  // the next failure.
  struct Reread {
    double delay = kFirstRereadDelay;
    double dueUptime = 0;
  };

  // again: a read after a failure or a removal, one request only.
  void readDeviceInfo(const std::shared_ptr<SSDPDevice>& device, bool again);
  // The record listed before for the device, moved to where it was found, else a new one.
  std::shared_ptr<SetupPlixDevice> recordFor(const SSDPDevice& discovered);
  void list(const std::shared_ptr<SetupPlixDevice>& device);
  void scheduleReread(const SetupPlixDevice& device);
  void dropReread(const SSDPDevice& device);
  bool removePendingOperationForDevice(const SSDPDevice& device);
  void setupDeviceOnline(const std::shared_ptr<SetupPlixDevice>& device);
  void setupDeviceOffline(const std::shared_ptr<SetupPlixDevice>& device);
  template <class Report>
  void tellSetupListeners(Report report);

  std::vector<Operation> pendingOperations_;
  std::vector<std::shared_ptr<SetupPlixDevice>> setupDevices_;
  std::vector<std::weak_ptr<SetupDeviceScannerListener>> setupListeners_;
  // By device id; a read again is running while its due time is infinite.
  std::map<std::string, Reread> rereads_;
  // Every record listed, by device id, for as long as someone holds it; kept across scans.
  std::map<std::string, std::weak_ptr<SetupPlixDevice>> listedRecords_;
  double ssdpScanStartTime_ = 0;
};
