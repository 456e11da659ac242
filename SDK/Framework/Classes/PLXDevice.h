#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SDK/Framework/Classes/PLXImage.h"
#include "platform/core/Json.h"

// One receiver device on the local network. Shared by std::shared_ptr between the scanner,
// the filter and device managers, so that copyFrom() updates every holder; copy() makes an
// independent record.
class PLXDevice {
 public:
  PLXDevice(std::optional<std::string> ipAddress, std::uint32_t servicePort);
  PLXDevice(const PLXDevice&) = delete;
  PLXDevice& operator=(const PLXDevice&) = delete;

  const std::optional<std::string>& ipAddress() const { return ipAddress_; }
  void setIPAddress(std::optional<std::string> ipAddress) { ipAddress_ = std::move(ipAddress); }
  std::uint32_t servicePort() const { return servicePort_; }
  void setServicePort(std::uint32_t servicePort) { servicePort_ = servicePort; }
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
  const std::optional<std::vector<PLXImage>>& icons() const { return icons_; }
  void setIcons(std::optional<std::vector<PLXImage>> icons) { icons_ = std::move(icons); }
  // 0 or 1 as advertised, -1 unknown.
  std::int32_t status() const { return status_; }
  void setStatus(std::int32_t status) { status_ = status; }
  const std::optional<std::string>& statusText() const { return statusText_; }
  void setStatusText(std::optional<std::string> text) { statusText_ = std::move(text); }
  std::int32_t capabilities() const { return capabilities_; }
  void setCapabilities(std::int32_t capabilities) { capabilities_ = capabilities; }

  // Whether any bit of mask is among the capabilities.
  bool hasCapability(std::int32_t mask) const { return (capabilities_ & mask) != 0; }
  // Same id, address (both present) and port, whatever the rest.
  bool isSameDeviceAs(const PLXDevice& other) const;
  // Takes every field of other, status and status text included.
  void copyFrom(const PLXDevice& other);
  // A new record without status (0) and status text.
  std::shared_ptr<PLXDevice> copy() const;

  // Keys "ip_address", "service_port", "device_id", "friendly_name", "manufacturer",
  // "model_name", "icons", "capabilities"; absent values are left out. Status and status text
  // are not archived.
  platform::Json encode() const;
  // None unless the archive is an object.
  static std::shared_ptr<PLXDevice> decode(const platform::Json& archive);

  // Every field but the icons.
  bool operator==(const PLXDevice& other) const;
  std::size_t hash() const;
  // "<address:class> friendlyName (deviceID)".
  std::string description() const;

 private:
  std::optional<std::string> ipAddress_;
  std::uint32_t servicePort_;
  std::optional<std::string> deviceID_;
  std::optional<std::string> friendlyName_;
  std::optional<std::string> manufacturer_;
  std::optional<std::string> modelName_;
  std::optional<std::vector<PLXImage>> icons_;
  std::int32_t status_ = 0;
  std::optional<std::string> statusText_;
  std::int32_t capabilities_ = 0;
};
