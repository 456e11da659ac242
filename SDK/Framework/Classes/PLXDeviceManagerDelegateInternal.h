#pragma once

#include <map>
#include <string>

class PLXDeviceManager;

// What a device manager tells the SDK's device filter. Every operation is optional.
class PLXDeviceManagerDelegateInternal {
 public:
  virtual ~PLXDeviceManagerDelegateInternal() = default;

  // Application id to whether the device offers it.
  virtual void deviceManagerDidReceiveAppAvailability(
      PLXDeviceManager& /*manager*/, const std::map<std::string, bool>& /*availability*/) {}
  virtual void deviceManagerDidUpdateStatus(PLXDeviceManager& /*manager*/) {}
};
