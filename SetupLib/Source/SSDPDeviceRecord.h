#pragma once

#include <memory>
#include <string>

#include "SetupLib/Source/NetworkRequest.h"
#include "SetupLib/Source/SSDPDevice.h"

// The device scanner's bookkeeping for one device, keyed by the id its SSDP answers carry.
class SSDPDeviceRecord {
 public:
  static constexpr double kExpiryInterval = 10.0;

  SSDPDeviceRecord(std::string deviceID, std::shared_ptr<SSDPDevice> device, double lastUpdated);

  const std::string& deviceID() const { return deviceID_; }
  const std::shared_ptr<SSDPDevice>& device() const { return device_; }
  // Seconds since 1970 of the last answer that refreshed the record.
  double lastUpdated() const { return lastUpdated_; }
  void setLastUpdated(double seconds) { lastUpdated_ = seconds; }
  // The description request in flight.
  const std::shared_ptr<NetworkRequest>& networkRequest() const { return networkRequest_; }
  void setNetworkRequest(std::shared_ptr<NetworkRequest> request) {
    networkRequest_ = std::move(request);
  }
  // The description could not be read.
  bool invalid() const { return invalid_; }
  void setInvalid(bool invalid) { invalid_ = invalid; }

  // More than kExpiryInterval seconds have passed since the last refresh.
  bool isExpiredAt(double now) const { return now - lastUpdated_ > kExpiryInterval; }
  // The device's friendly name sorts before the other's, ignoring case.
  bool isLessThan(const SSDPDeviceRecord& other) const;

 private:
  std::string deviceID_;
  std::shared_ptr<SSDPDevice> device_;
  double lastUpdated_;
  std::shared_ptr<NetworkRequest> networkRequest_;
  bool invalid_ = false;
};
