/*
 * Compares, copies, archives and describes the record of one device. Identity and equality are
 * separate: isSameDeviceAs() looks at id, address and port, while operator== also compares the
 * descriptive and status fields. copyFrom() changes a shared record in place, whereas copy() and
 * decode() build new ones whose status keeps its default of 0. encode() and decode() have to agree
 * on their keys.
 */
#include "SDK/Framework/Classes/PLXDevice.h"

#include <functional>

#include "SDK/Framework/Classes/PLXTypedValueLookup.h"
#include "platform/core/Format.h"

namespace {

std::size_t deviceFieldHash(const std::optional<std::string>& text) {
  return text ? std::hash<std::string>{}(*text) : 0;
}

// Two absent values do not match, unlike with the optional's own ==. A device without an id or an
// address is therefore not the same as any device, itself included.
bool bothPresentAndEqual(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return a && b && *a == *b;
}

}  // namespace

PLXDevice::PLXDevice(std::optional<std::string> ipAddress, std::uint32_t servicePort)
    : ipAddress_(std::move(ipAddress)), servicePort_(servicePort) {}

bool PLXDevice::isSameDeviceAs(const PLXDevice& other) const {
  return bothPresentAndEqual(deviceID_, other.deviceID_) &&
         bothPresentAndEqual(ipAddress_, other.ipAddress_) && servicePort_ == other.servicePort_;
}

void PLXDevice::copyFrom(const PLXDevice& other) {
  if (&other == this) return;
  deviceID_ = other.deviceID_;
  ipAddress_ = other.ipAddress_;
  servicePort_ = other.servicePort_;
  friendlyName_ = other.friendlyName_;
  manufacturer_ = other.manufacturer_;
  modelName_ = other.modelName_;
  icons_ = other.icons_;
  capabilities_ = other.capabilities_;
  status_ = other.status_;
  statusText_ = other.statusText_;
}

std::shared_ptr<PLXDevice> PLXDevice::copy() const {
  auto device = std::make_shared<PLXDevice>(ipAddress_, servicePort_);
  device->deviceID_ = deviceID_;
  device->friendlyName_ = friendlyName_;
  device->manufacturer_ = manufacturer_;
  device->modelName_ = modelName_;
  device->icons_ = icons_;
  device->capabilities_ = capabilities_;
  return device;
}

platform::Json PLXDevice::encode() const {
  platform::Json archive = platform::Json::object();
  plx_setStringValue(archive, ipAddress_, "ip_address");
  plx_setUIntegerValue(archive, servicePort_, "service_port");
  plx_setStringValue(archive, deviceID_, "device_id");
  plx_setStringValue(archive, friendlyName_, "friendly_name");
  plx_setStringValue(archive, manufacturer_, "manufacturer");
  plx_setStringValue(archive, modelName_, "model_name");
  // An empty list still writes an empty array, which keeps it apart from icons that were never
  // set.
  if (icons_) {
    platform::Json icons = platform::Json::array();
    for (const auto& icon : *icons_) icons.push_back(icon.encode());
    archive["icons"] = std::move(icons);
  }
  plx_setIntegerValue(archive, capabilities_, "capabilities");
  return archive;
}

std::shared_ptr<PLXDevice> PLXDevice::decode(const platform::Json& archive) {
  if (!archive.is_object()) return nullptr;
  auto device = std::make_shared<PLXDevice>(
      plx_stringForKey(archive, "ip_address"),
      static_cast<std::uint32_t>(plx_uintegerForKey(archive, "service_port")));
  device->deviceID_ = plx_stringForKey(archive, "device_id");
  device->friendlyName_ = plx_stringForKey(archive, "friendly_name");
  device->manufacturer_ = plx_stringForKey(archive, "manufacturer");
  device->modelName_ = plx_stringForKey(archive, "model_name");
  // Icons that do not decode are dropped and the rest kept: three entries with one bad one give
  // two icons. Without an array the field stays absent.
  if (const auto icons = plx_arrayForKey(archive, "icons")) {
    std::vector<PLXImage> decoded;
    for (const auto& icon : *icons)
      if (auto image = PLXImage::decode(icon)) decoded.push_back(std::move(*image));
    device->icons_ = std::move(decoded);
  }
  device->capabilities_ = static_cast<std::int32_t>(plx_integerForKey(archive, "capabilities"));
  return device;
}

// Absent optionals compare equal here, unlike in isSameDeviceAs(). A change of icons alone goes
// unnoticed by this comparison.
bool PLXDevice::operator==(const PLXDevice& other) const {
  return ipAddress_ == other.ipAddress_ && servicePort_ == other.servicePort_ &&
         deviceID_ == other.deviceID_ && friendlyName_ == other.friendlyName_ &&
         manufacturer_ == other.manufacturer_ && modelName_ == other.modelName_ &&
         capabilities_ == other.capabilities_ && status_ == other.status_ &&
         statusText_ == other.statusText_;
}

// Uses only fields that operator== also compares, so equal devices hash alike. Devices that differ
// just in port or id share a hash and are told apart by operator==.
std::size_t PLXDevice::hash() const {
  return deviceFieldHash(ipAddress_) ^ deviceFieldHash(friendlyName_);
}

std::string PLXDevice::description() const {
  return platform::format("<%p:%@> %@ (%@)", static_cast<const void*>(this), "PLXDevice",
                          friendlyName_, deviceID_);
}
