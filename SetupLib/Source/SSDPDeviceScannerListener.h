#pragma once

#include <memory>
#include <string>

#include "SetupLib/Source/SSDPDevice.h"

// Hears a device scanner's scans and devices; every report is optional.
class SSDPDeviceScannerListener {
 public:
  virtual ~SSDPDeviceScannerListener() = default;
  virtual void scanStarted() {}
  virtual void scanStopped() {}
  virtual void deviceDidComeOnline(const std::shared_ptr<SSDPDevice>&) {}
  virtual void deviceDidGoOffline(const std::shared_ptr<SSDPDevice>&) {}
  // A device reported online answered a search again (about once a second while it is there).
  virtual void deviceDidAnswerAgain(const std::shared_ptr<SSDPDevice>&) {}
  // Any answer the scanner took in, by the device id of its USN: also from a device whose
  // description is still being read or could not be read.
  virtual void deviceDidAnswerSearch(const std::string&) {}
};
