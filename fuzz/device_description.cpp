// A device's UPnP description, fetched from the location its SSDP answer named.
#include "SetupLib/Source/DeviceDescriptionParser.h"
#include "SetupLib/Source/PlixLogger.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::formatAndDropLogLines<PlixLoggerDelegate>(PlixLogger::sharedInstance());
  static const auto location = *platform::Url::parse("http://192.0.2.7:8008/ssdp/device-desc.xml");
  const auto device = std::make_shared<SSDPDevice>("192.0.2.7", 8009);
  DeviceDescriptionParser parser(device, location);
  if (!parser.parse(fuzz::text(data, size))) return 0;
  // What the set-up scanner does with the device next: describe and archive it.
  (void)device->description();
  const auto archive = device->encode();
  (void)platform::writeJson(archive);
  const auto decoded = SSDPDevice::decode(archive);
  fuzz::check(decoded && decoded->encode() == archive, "an archived device reads back the same");
  return 0;
}
