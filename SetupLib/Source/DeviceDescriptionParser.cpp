/*
 * Fills an SSDPDevice from XML events. parse passes this object to the XML parser as its delegate;
 * start tags set the position flags and pick the current leaf, character data collects in
 * textData_, and end tags write the trimmed text to the device, the service types or the icon
 * being built. Flags and service types are not reset between documents, so each document needs a
 * parser of its own.
 */
#include "SetupLib/Source/DeviceDescriptionParser.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "SetupLib/Source/SSDPDeviceID.h"
#include "platform/core/Text.h"

namespace {

// The text's leading integer; negative values and text without digits give 0.
std::uint32_t dimension(const std::string& text) {
  // Reads up to the first non-digit, so "48px" gives 48. 5000000000 is clamped to 4294967295, but
  // a number too long for long long makes stoll throw and gives 0, as text without digits does.
  try {
    const long long value = std::stoll(text);
    return static_cast<std::uint32_t>(std::clamp<long long>(value, 0, UINT32_MAX));
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

DeviceDescriptionParser::DeviceDescriptionParser(std::shared_ptr<SSDPDevice> device,
                                                 platform::Url location)
    : device_(std::move(device)), location_(std::move(location)) {}

bool DeviceDescriptionParser::parse(std::string body) {
  platform::XmlParser parser(std::move(body));
  // Fields reach the device while elements end, not after the whole document has parsed, and a
  // false result takes none of them back.
  return parser.parse(*this);
}

void DeviceDescriptionParser::didStartElement(const std::string& name, const Attributes&) {
  if (name == "device") {
    // Embedded devices describe other functions; only the root device's fields count.
    if (inDevice_) ++nestedDevices_;
    inDevice_ = true;
    currentTag_ = Leaf::kNone;
  } else if (nestedDevices_ > 0) {
    // Clearing the leaf makes foundCharacters ignore all text inside an embedded device.
    currentTag_ = Leaf::kNone;
  } else if (name == "iconList" && inDevice_) {
    inIconList_ = true;
  } else if (name == "icon" && inIconList_) {
    inIcon_ = true;
  } else if (name == "serviceList" && inDevice_) {
    inServiceList_ = true;
  } else if (name == "service" && inServiceList_) {
    inService_ = true;
  } else {
    currentTag_ = leafFor(name);
  }
}

DeviceDescriptionParser::Leaf DeviceDescriptionParser::leafFor(const std::string& name) const {
  // The three groups share no names, so "width" inside an icon falls through the device group,
  // although inDevice_ is set there too.
  if (inDevice_) {
    if (name == "friendlyName") return Leaf::kFriendlyName;
    if (name == "manufacturer") return Leaf::kManufacturer;
    if (name == "modelName") return Leaf::kModelName;
    if (name == "UDN") return Leaf::kUDN;
  }
  if (inIcon_) {
    if (name == "width") return Leaf::kWidth;
    if (name == "height") return Leaf::kHeight;
    if (name == "depth") return Leaf::kDepth;
    if (name == "url") return Leaf::kUrl;
  }
  if (inService_ && name == "serviceType") return Leaf::kServiceType;
  return Leaf::kNone;
}

void DeviceDescriptionParser::foundCharacters(std::string_view text) {
  // Appended rather than assigned, because an XML parser may deliver one element's text in several
  // pieces.
  if (currentTag_ != Leaf::kNone) textData_.append(text);
}

void DeviceDescriptionParser::didEndElement(const std::string& name) {
  // The end tag of an embedded device itself is let through, since the count further down must
  // drop.
  const bool inNestedDevice = nestedDevices_ > 0 && name != "device";
  if (inNestedDevice) {
    // Nothing of an embedded device is kept.
  } else if (name == "icon") {
    endIcon();
  } else if (name == "iconList") {
    // Without a single complete icon, icons_ is still unset and the device's icons are left as
    // they were.
    if (icons_) device_->setIcons(std::move(icons_));
    icons_.reset();
    inIconList_ = false;
  } else if (name == "service") {
    inService_ = false;
  } else if (name == "serviceList") {
    inServiceList_ = false;
  } else if (name == "device") {
    // Mirrors the start tags: with a device two levels below the root the count goes 0, 1, 2, then
    // back to 0, and only the root's own end tag clears inDevice_.
    if (nestedDevices_ > 0)
      --nestedDevices_;
    else
      inDevice_ = false;
  } else if (currentTag_ != Leaf::kNone) {
    endLeaf();
  }
  // Cleared at each end tag, so one element's text cannot run into the next.
  textData_.clear();
}

void DeviceDescriptionParser::endIcon() {
  // Zero stands for a size that is missing or unreadable; an icon lacking its URL or one of the
  // three numbers is dropped.
  if (iconURL_ && iconWidth_ && iconHeight_ && iconDepth_) {
    if (!icons_) icons_.emplace();
    icons_->emplace_back(iconWidth_, iconHeight_, iconDepth_, *iconURL_);
  }
  // Reset even when the icon was dropped, or the next one would inherit its values.
  iconWidth_ = iconHeight_ = iconDepth_ = 0;
  iconURL_.reset();
  inIcon_ = false;
}

void DeviceDescriptionParser::endLeaf() {
  const std::string text(platform::trimmedAsciiWhitespace(textData_));
  switch (currentTag_) {
    case Leaf::kFriendlyName:
      device_->setFriendlyName(text);
      break;
    case Leaf::kManufacturer:
      device_->setManufacturer(text);
      break;
    case Leaf::kModelName:
      device_->setModelName(text);
      break;
    case Leaf::kUDN:
      device_->setDeviceID(ssdp_deviceIDFromText(text));
      break;
    case Leaf::kServiceType:
      serviceTypes_.push_back(text);
      break;
    case Leaf::kWidth:
      iconWidth_ = dimension(text);
      break;
    case Leaf::kHeight:
      iconHeight_ = dimension(text);
      break;
    case Leaf::kDepth:
      iconDepth_ = dimension(text);
      break;
    case Leaf::kUrl:
      if (!text.empty()) {
        // A text that does not resolve leaves iconURL_ unset, and endIcon then drops the icon.
        if (const auto url = location_.resolve(text)) iconURL_ = url->absoluteString();
      }
      break;
    case Leaf::kNone:
      break;
  }
  currentTag_ = Leaf::kNone;
}
