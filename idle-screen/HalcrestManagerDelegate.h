#pragma once

#include <memory>

class HalcrestPlixDevice;

// What the manager tells the screen that shows devices, on the main thread. Every operation is
// optional.
class HalcrestManagerDelegate {
 public:
  virtual ~HalcrestManagerDelegate() = default;
  virtual void halcrestDeviceDidComeOnline(const std::shared_ptr<HalcrestPlixDevice>&) {}
  // The record is offline by now.
  virtual void halcrestDeviceDidGoOffline(const std::shared_ptr<HalcrestPlixDevice>&) {}
  // Its content or its friendly name changed.
  virtual void halcrestDeviceContentChanged(const std::shared_ptr<HalcrestPlixDevice>&) {}
};
