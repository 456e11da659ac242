/*
 * Copies, archives, compares and prints a discovered device. encode and decode share one set of
 * keys, so a change to one needs the same change in the other. Copying goes through a helper that
 * derived classes can reuse for the fields they inherit.
 */
#include "SetupLib/Source/SSDPDevice.h"

#include <functional>

#include "SetupLib/Source/SetupArchiveReading.h"
#include "SetupLib/Source/SetupOptionalText.h"
#include "platform/core/Format.h"

namespace {

// An absent text hashes to 0, the same value on every call, and leaves the other side of an XOR
// unchanged.
size_t hashOf(const std::optional<std::string>& text) {
  return text ? std::hash<std::string>{}(*text) : 0;
}

void encodeString(platform::Json& archive, const char* key,
                  const std::optional<std::string>& value) {
  if (value) archive[key] = *value;
}

}  // namespace

SSDPDevice::SSDPDevice(std::optional<std::string> ipAddress, uint32_t servicePort)
    : ipAddress_(std::move(ipAddress)), servicePort_(servicePort) {}

std::shared_ptr<SSDPDevice> SSDPDevice::copy() const {
  auto device = std::make_shared<SSDPDevice>(ipAddress_, servicePort_);
  copySSDPFieldsTo(*device);
  return device;
}

// Leaves out the address and port: the caller gives those to the new object, as copy() does
// through the constructor.
void SSDPDevice::copySSDPFieldsTo(SSDPDevice& copy) const {
  copy.setDeviceID(deviceID_);
  copy.setFriendlyName(friendlyName_);
  copy.setManufacturer(manufacturer_);
  copy.setModelName(modelName_);
  copy.setIcons(icons_);
}

platform::Json SSDPDevice::encode() const {
  platform::Json archive = platform::Json::object();
  encodeString(archive, "ip_address", ipAddress_);
  archive["service_port"] = servicePort_;
  encodeString(archive, "device_id", deviceID_);
  encodeString(archive, "friendly_name", friendlyName_);
  encodeString(archive, "manufacturer", manufacturer_);
  encodeString(archive, "model_name", modelName_);
  // An empty list is written as an empty array, which keeps it distinct from no list at all.
  if (icons_) {
    platform::Json icons = platform::Json::array();
    for (const auto& icon : *icons_) icons.push_back(icon.encode());
    archive["icons"] = std::move(icons);
  }
  return archive;
}

std::shared_ptr<SSDPDevice> SSDPDevice::decode(const platform::Json& archive) {
  if (!archive.is_object()) return nullptr;
  auto device = std::make_shared<SSDPDevice>(archivedString(archive, "ip_address"),
                                             archivedUInt32(archive, "service_port"));
  device->setDeviceID(archivedString(archive, "device_id"));
  device->setFriendlyName(archivedString(archive, "friendly_name"));
  device->setManufacturer(archivedString(archive, "manufacturer"));
  device->setModelName(archivedString(archive, "model_name"));
  const auto icons = archive.find("icons");
  if (icons != archive.end() && icons->is_array()) {
    std::vector<SSDPDeviceIcon> decoded;
    // An entry that doesn't decode is dropped without failing the device: three entries with one
    // plain string among them give two icons.
    for (const auto& icon : *icons)
      if (auto value = SSDPDeviceIcon::decode(icon)) decoded.push_back(std::move(*value));
    device->setIcons(std::move(decoded));
  }
  return device;
}

// Each SSDPDevice passes here, derived ones included. If a derived class narrows this, isEqual can
// depend on which side it is called on.
bool SSDPDevice::isOfClassOf(const SSDPDevice& /*other*/) const {
  return true;
}

bool SSDPDevice::isEqual(const SSDPDevice& other) const {
  // Address and id must be present on both sides, so a device without an id isn't equal even to
  // itself. Name, manufacturer and model also match when both are absent.
  return isOfClassOf(other) && bothPresentAndEqual(ipAddress_, other.ipAddress_) &&
         servicePort_ == other.servicePort_ && bothPresentAndEqual(deviceID_, other.deviceID_) &&
         friendlyName_ == other.friendlyName_ && manufacturer_ == other.manufacturer_ &&
         modelName_ == other.modelName_;
}

size_t SSDPDevice::hash() const {
  // Uses only fields that isEqual compares, so equal devices share a hash. If address and name
  // hold the same text, the XOR gives 0.
  return hashOf(ipAddress_) ^ hashOf(friendlyName_);
}

std::string SSDPDevice::description() const {
  return platform::format("<%p:%@> %@ (%@)", static_cast<const void*>(this), className(),
                          friendlyName_, deviceID_);
}
