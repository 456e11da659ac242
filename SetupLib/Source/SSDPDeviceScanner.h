#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SetupLib/Source/NetworkRequestDelegate.h"
#include "SetupLib/Source/SSDPDevice.h"
#include "SetupLib/Source/SSDPDeviceRecord.h"
#include "SetupLib/Source/SSDPDeviceScannerListener.h"
#include "SetupLib/Source/SSDPScanner.h"
#include "platform/core/PassKey.h"
#include "platform/core/Timer.h"

// Keeps the DIAL devices alive on the local network: searches by SSDP, reads each new device's
// UPnP description, reports it online once read, each later answer of it as answered again,
// and offline when no answer has refreshed it for more than 10 s (checked every 5 s). Every
// answer taken in is also reported by device id, read or not. Main thread only; listeners are
// held strongly.
class SSDPDeviceScanner : public NetworkRequestDelegate,
                          public SSDPScannerDelegate,
                          public std::enable_shared_from_this<SSDPDeviceScanner> {
 public:
  static constexpr const char* kSearchTarget = "urn:dial-multiscreen-org:device:dial:1";
  static constexpr double kMaxWaitTime = 1.0;
  static constexpr double kSearchInterval = 1.0;
  static constexpr double kExpirySweepInterval = 5.0;
  static constexpr unsigned kServicePort = 8009;
  // Answers are cheap to send and each new one starts a fetch: records whose description is
  // being read (or failed) are bounded, overall and per answering host; the excess is dropped.
  static constexpr size_t kMaxPendingRecords = 16;
  static constexpr size_t kMaxPendingRecordsPerSender = 4;

  // The endpoint says where searches go (tests keep them off real networks).
  static std::shared_ptr<SSDPDeviceScanner> create(std::string userAgent,
                                                   SSDPSearchEndpoint endpoint = {});
  ~SSDPDeviceScanner() override;
  SSDPDeviceScanner(const SSDPDeviceScanner&) = delete;
  SSDPDeviceScanner& operator=(const SSDPDeviceScanner&) = delete;

  virtual void startScan();
  virtual void stopScan();
  bool isScanning() const { return scanning_; }
  const std::string& userAgent() const { return userAgent_; }
  void setUserAgent(std::string userAgent) { userAgent_ = std::move(userAgent); }

  // The devices whose description was read, in the order they came online.
  std::vector<std::shared_ptr<SSDPDevice>> devices() const;
  bool hasDiscoveredDevices() const { return !records_.empty(); }

  void addListener(std::shared_ptr<SSDPDeviceScannerListener> listener);
  void removeListener(const std::shared_ptr<SSDPDeviceScannerListener>& listener);

  // Drops the device's record: a pending one silently (answers false), a complete one with an
  // offline report (answers true).
  bool removeRecordForDeviceID(const std::string& deviceID);

  // "<address:class> scanning? YES|NO".
  std::string description() const;

  SSDPDeviceScanner(platform::PassKey<SSDPDeviceScanner>, std::string userAgent,
                    SSDPSearchEndpoint endpoint);

  // SSDPScannerDelegate.
  void didReceiveScanResponse(const SSDPResponse& response) override;
  // NetworkRequestDelegate.
  void networkRequestDidComplete(NetworkRequest& request) override;
  void networkRequest(NetworkRequest& request, const platform::Error& error) override;
  void networkRequestWasCancelled(NetworkRequest& request) override;

 protected:
  virtual const char* className() const { return "SSDPDeviceScanner"; }
  // Lets a subclass's create() build its scanner part.
  static platform::PassKey<SSDPDeviceScanner> passKey() { return {}; }

 private:
  using Record = std::shared_ptr<SSDPDeviceRecord>;

  // answeredFrom is the address the answer came from; the location must name that host.
  void addOrUpdateRecordFor(const std::string& deviceID, const std::string& location,
                            const std::optional<std::string>& answeredFrom);
  std::optional<platform::Url> descriptionURL(const std::string& location,
                                              const std::optional<std::string>& answeredFrom) const;
  bool hasRoomForPendingRecordFrom(const std::string& host) const;
  void expireRecords(platform::Timer& timer);
  Record findRecordForNetworkRequest(const NetworkRequest& request) const;
  void completeDeviceRecord(const Record& record);
  void deviceOnline(const std::shared_ptr<SSDPDevice>& device);
  void deviceOffline(const std::shared_ptr<SSDPDevice>& device);
  void deviceAnsweredAgain(const std::shared_ptr<SSDPDevice>& device);
  void deviceAnsweredSearch(const std::string& deviceID);
  template <class Report>
  void tellListeners(Report report);

  std::string userAgent_;
  SSDPSearchEndpoint endpoint_;
  bool scanning_ = false;
  std::vector<Record> records_;
  std::vector<Record> pendingRecords_;
  std::vector<std::shared_ptr<SSDPDeviceScannerListener>> listeners_;
  std::shared_ptr<SSDPScanner> ssdpScanner_;
  std::shared_ptr<platform::Timer> expiredRecordTimer_;
};
