#pragma once

#include <memory>

#include "SDK/Framework/Classes/PLXDevice.h"

// Devices qualifying, changing and leaving; every operation is optional.
class PLXDeviceScannerListener {
 public:
  virtual ~PLXDeviceScannerListener() = default;

  virtual void deviceDidComeOnline(const std::shared_ptr<PLXDevice>&) {}
  virtual void deviceDidGoOffline(const std::shared_ptr<PLXDevice>&) {}
  virtual void deviceDidChange(const std::shared_ptr<PLXDevice>&) {}
};
