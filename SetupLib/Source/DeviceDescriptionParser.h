#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SetupLib/Source/SSDPDevice.h"
#include "platform/core/Url.h"
#include "platform/net/XmlParser.h"

// Reads a device's UPnP description into an SSDPDevice: names, manufacturer, model, the id
// from UDN and the icons, whose URLs are resolved against the description's own URL.
class DeviceDescriptionParser : public platform::XmlParserDelegate {
 public:
  DeviceDescriptionParser(std::shared_ptr<SSDPDevice> device, platform::Url location);

  // True when the document parses, whatever elements it held.
  bool parse(std::string body);
  const std::vector<std::string>& serviceTypes() const { return serviceTypes_; }

  void didStartElement(const std::string& name, const Attributes& attributes) override;
  void didEndElement(const std::string& name) override;
  void foundCharacters(std::string_view text) override;

 private:
  enum class Leaf {
    kNone,
    kFriendlyName,
    kManufacturer,
    kModelName,
    kUDN,
    kServiceType,
    kWidth,
    kHeight,
    kDepth,
    kUrl
  };
  Leaf leafFor(const std::string& name) const;
  void endIcon();
  void endLeaf();

  std::shared_ptr<SSDPDevice> device_;
  platform::Url location_;
  std::vector<std::string> serviceTypes_;
  bool inDevice_ = false;
  int nestedDevices_ = 0;
  bool inIconList_ = false;
  bool inIcon_ = false;
  bool inServiceList_ = false;
  bool inService_ = false;
  Leaf currentTag_ = Leaf::kNone;
  std::string textData_;
  std::uint32_t iconWidth_ = 0;
  std::uint32_t iconHeight_ = 0;
  std::uint32_t iconDepth_ = 0;
  std::optional<std::string> iconURL_;
  std::optional<std::vector<SSDPDeviceIcon>> icons_;
};
