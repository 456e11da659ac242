/*
 * Keeps a scanned device with its id and refresh time, and orders records by friendly name.
 */
#include "SetupLib/Source/SSDPDeviceRecord.h"

#include <algorithm>
#include <cctype>

SSDPDeviceRecord::SSDPDeviceRecord(std::string deviceID, std::shared_ptr<SSDPDevice> device,
                                   double lastUpdated)
    : deviceID_(std::move(deviceID)), device_(std::move(device)), lastUpdated_(lastUpdated) {}

bool SSDPDeviceRecord::isLessThan(const SSDPDeviceRecord& other) const {
  // An absent name counts as empty and sorts first. Neither record's device may be null here.
  const std::string mine = device_->friendlyName().value_or("");
  const std::string theirs = other.device_->friendlyName().value_or("");
  // The bytes are taken as unsigned char because tolower is undefined for negative values other
  // than EOF.
  return std::lexicographical_compare(
      mine.begin(), mine.end(), theirs.begin(), theirs.end(),
      [](unsigned char a, unsigned char b) { return std::tolower(a) < std::tolower(b); });
}
