/*
 * Stores an icon's size, depth and URL and converts them to and from a JSON object.
 */
#include "SetupLib/Source/SSDPDeviceIcon.h"

#include "SetupLib/Source/SetupArchiveReading.h"
#include "platform/core/Format.h"

SSDPDeviceIcon::SSDPDeviceIcon(uint32_t width, uint32_t height, uint32_t depth, std::string url)
    : width_(width), height_(height), depth_(depth), url_(std::move(url)) {}

platform::Json SSDPDeviceIcon::encode() const {
  // decode reads these same keys, so both must change together.
  return platform::Json{{"width", width_}, {"height", height_}, {"depth", depth_}, {"url", url_}};
}

std::optional<SSDPDeviceIcon> SSDPDeviceIcon::decode(const platform::Json& archive) {
  if (!archive.is_object()) return std::nullopt;
  // One bad field doesn't reject the icon: width 48 with a text for height still gives an icon,
  // 48x0.
  return SSDPDeviceIcon(archivedUInt32(archive, "width"), archivedUInt32(archive, "height"),
                        archivedUInt32(archive, "depth"),
                        archivedString(archive, "url").value_or(""));
}

std::string SSDPDeviceIcon::description() const {
  // The depth isn't part of the text.
  return platform::format("<%p:%@> %ldx%ld %@", static_cast<const void*>(this), "SSDPDeviceIcon",
                          width_, height_, url_);
}
