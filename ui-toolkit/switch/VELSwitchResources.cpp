/*
 * Looks up the switch's images and strings in its own resource bundle. Image requests pass through
 * switchImageWithResourceName(), and the track, mask and thumb are then made stretchable while the
 * labels are returned as they were loaded. String requests pass through switchStringForId(), which
 * turns an id into a key by its position in a table.
 */
#include "ui-toolkit/switch/VELSwitchResources.h"

#include <array>

#include "loom/LMCore.h"
#include "platform/core/Assert.h"

namespace {
// Indexed by VELSwitchStringID, so the order must match the enum: 0 is the off label, 1 the hint,
// 2 the on label. A new id needs its key at the same position and a larger array size.
constexpr std::array<const char*, 3> kStringKeys{"VeltraKitSwitchAccessibilityLabelOff",
                                                 "VeltraKitSwitchAccessibilityHint",
                                                 "VeltraKitSwitchAccessibilityLabelOn"};
}  // namespace

std::shared_ptr<const platform::Image> switchImageWithResourceName(const VELResources& resources,
                                                                   const std::string& name) {
  return resources.imageWithResourceName(name, std::string(kVELSwitchBundleName));
}

std::shared_ptr<const platform::Image> switchTrackImage(const VELResources& resources) {
  // The track, like the mask and the thumb below, is wrapped so that it can be drawn at sizes
  // other than its own.
  return LMMidpointStretchableImage(
      switchImageWithResourceName(resources, "switch_track_rect_flat"));
}

std::shared_ptr<const platform::Image> switchMaskImage(const VELResources& resources) {
  return LMMidpointStretchableImage(switchImageWithResourceName(resources, "switch_mask_rect"));
}

std::shared_ptr<const platform::Image> switchThumbImage(const VELResources& resources) {
  return LMMidpointStretchableImage(
      switchImageWithResourceName(resources, "switch_thumb_rect_flat"));
}

std::shared_ptr<const platform::Image> switchLabelWithResourceName(const VELResources& resources,
                                                                   const std::string& name) {
  // The name is only the ending: "on" asks for "switch_label_on".
  return switchImageWithResourceName(resources, "switch_label_" + name);
}

std::optional<std::string> switchStringForId(const VELResources& resources, std::int32_t id) {
  // With three keys, ids 0 to 2 pass; 3 fails the size test and -1 the sign test.
  PLATFORM_ASSERT(id >= 0 && static_cast<std::size_t>(id) < kStringKeys.size(),
                  "not a string id of the switch");
  return resources.stringForKey(kStringKeys[static_cast<std::size_t>(id)], kVELSwitchBundleName);
}

std::optional<std::string> switchA11yLabelOffString(const VELResources& resources) {
  return switchStringForId(resources, VELSwitchStringA11yLabelOff);
}

std::optional<std::string> switchA11yHintString(const VELResources& resources) {
  return switchStringForId(resources, VELSwitchStringA11yHint);
}

std::optional<std::string> switchA11yLabelOnString(const VELResources& resources) {
  // Id 2 picks the last key of the table.
  return switchStringForId(resources, VELSwitchStringA11yLabelOn);
}
