/*
 * Makes records, empty or from a discovered device, and copies them without their momentary state.
 */
#include "idle-screen/HalcrestPlixDevice.h"

HalcrestPlixDevice::HalcrestPlixDevice() : SetupPlixDevice(std::optional<std::string>{}) {}

HalcrestPlixDevice::HalcrestPlixDevice(const SSDPDevice& device) : SetupPlixDevice(device) {}

std::shared_ptr<SSDPDevice> HalcrestPlixDevice::copy() const {
  // Copies every field first, so a new momentary field needs its own reset below.
  auto copy = std::make_shared<HalcrestPlixDevice>(*this);
  copy->online_ = false;
  copy->isLinked_ = false;
  copy->content_.reset();
  copy->applicationMetadata_.reset();
  copy->thumbnailImage_.reset();
  return copy;
}
