#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SetupLib/Source/SSDPDeviceIcon.h"
#include "platform/core/Json.h"

// A device found on the local network. Held by std::shared_ptr and shared between its holders;
// copy() makes an independent device of the same class.
class SSDPDevice {
 public:
  SSDPDevice(std::optional<std::string> ipAddress, uint32_t servicePort);
  virtual ~SSDPDevice() = default;

  const std::optional<std::string>& ipAddress() const { return ipAddress_; }
  void setIPAddress(std::optional<std::string> ipAddress) { ipAddress_ = std::move(ipAddress); }
  uint32_t servicePort() const { return servicePort_; }
  void setServicePort(uint32_t servicePort) { servicePort_ = servicePort; }
  const std::optional<std::string>& deviceID() const { return deviceID_; }
  void setDeviceID(std::optional<std::string> deviceID) { deviceID_ = std::move(deviceID); }
  const std::optional<std::string>& friendlyName() const { return friendlyName_; }
  void setFriendlyName(std::optional<std::string> name) { friendlyName_ = std::move(name); }
  const std::optional<std::string>& manufacturer() const { return manufacturer_; }
  void setManufacturer(std::optional<std::string> manufacturer) {
    manufacturer_ = std::move(manufacturer);
  }
  const std::optional<std::string>& modelName() const { return modelName_; }
  void setModelName(std::optional<std::string> modelName) { modelName_ = std::move(modelName); }
  const std::optional<std::vector<SSDPDeviceIcon>>& icons() const { return icons_; }
  void setIcons(std::optional<std::vector<SSDPDeviceIcon>> icons) { icons_ = std::move(icons); }

  virtual std::shared_ptr<SSDPDevice> copy() const;

  // Keys "ip_address", "service_port", "device_id", "friendly_name", "manufacturer",
  // "model_name", "icons"; absent values are left out.
  platform::Json encode() const;
  // None unless the archive is an object; values of the wrong kind read as absent.
  static std::shared_ptr<SSDPDevice> decode(const platform::Json& archive);

  // The other device is of this device's class (or derived from it), has the same address,
  // port and id (all present) and the same name, manufacturer and model. Icons don't count.
  bool isEqual(const SSDPDevice& other) const;
  bool operator==(const SSDPDevice& other) const { return isEqual(other); }
  size_t hash() const;

  // "<address:class> friendlyName (deviceID)".
  std::string description() const;

 protected:
  SSDPDevice(const SSDPDevice&) = default;
  SSDPDevice& operator=(const SSDPDevice&) = default;

  virtual const char* className() const { return "SSDPDevice"; }
  // Whether other is of this object's class or of a class derived from it.
  virtual bool isOfClassOf(const SSDPDevice& other) const;
  void copySSDPFieldsTo(SSDPDevice& copy) const;

 private:
  std::optional<std::string> ipAddress_;
  uint32_t servicePort_;
  std::optional<std::string> deviceID_;
  std::optional<std::string> friendlyName_;
  std::optional<std::string> manufacturer_;
  std::optional<std::string> modelName_;
  std::optional<std::vector<SSDPDeviceIcon>> icons_;
};
