/*
 * Declares the lookups for the switch's images and accessibility strings. Callers pass the
 * resources to search, and the bundle name is filled in here, so they need to know only an image
 * name or a string id.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Image.h"
#include "ui-toolkit/common/VELResources.h"

// The switch's group of the toolkit resources, in "VeltraKitSwitch.bundle".
inline constexpr const char* kVELSwitchBundleName = "VeltraKitSwitch.bundle";

// The values are positions in the key table of the source file, so they must stay consecutive from
// 0 and change together with it.
enum VELSwitchStringID : std::int32_t {
  VELSwitchStringA11yLabelOff = 0,
  VELSwitchStringA11yHint = 1,
  VELSwitchStringA11yLabelOn = 2,
};

// The general lookup behind the image functions below; it returns the image without making it
// stretchable.
std::shared_ptr<const platform::Image> switchImageWithResourceName(const VELResources& resources,
                                                                   const std::string& name);
std::shared_ptr<const platform::Image> switchTrackImage(const VELResources& resources);
std::shared_ptr<const platform::Image> switchMaskImage(const VELResources& resources);
std::shared_ptr<const platform::Image> switchThumbImage(const VELResources& resources);
// The image "switch_label_<name>".
std::shared_ptr<const platform::Image> switchLabelWithResourceName(const VELResources& resources,
                                                                   const std::string& name);
// The id must be one of VELSwitchStringID.
std::optional<std::string> switchStringForId(const VELResources& resources, std::int32_t id);
// The strings are optional, so a caller has to allow for a missing one.
std::optional<std::string> switchA11yLabelOffString(const VELResources& resources);
std::optional<std::string> switchA11yHintString(const VELResources& resources);
std::optional<std::string> switchA11yLabelOnString(const VELResources& resources);
