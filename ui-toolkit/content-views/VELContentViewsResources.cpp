/*
 * Looks up the content views' images and strings in the bundle named by
 * kVELContentViewsBundleName. The four string functions pass their id to contentViewsStringForId,
 * which turns it into a key by its position in kStringKeys. The resources are handed in by the
 * caller, so nothing is kept here between calls.
 */
#include "ui-toolkit/content-views/VELContentViewsResources.h"

#include <array>

#include "platform/core/Assert.h"

namespace {
// Indexed by VELContentViewsStringID, so the order must follow the enum: id 2 gives
// "NoServerAlertTitle". A new string needs an entry at the same position in both.
constexpr std::array<const char*, 4> kStringKeys{"NoNetworkAlertTitle", "DefaultErrorTitle",
                                                 "NoServerAlertTitle", "TryAgainButton"};
}  // namespace

std::shared_ptr<const platform::Image> contentViewsImageWithResourceName(
    const VELResources& resources, const std::string& name) {
  return resources.imageWithResourceName(name, std::string(kVELContentViewsBundleName));
}

std::shared_ptr<const platform::Image> contentViewsErrorImage(const VELResources& resources) {
  return contentViewsImageWithResourceName(resources, "ic_error_medium");
}

platform::Color disabledOverlayBackgroundColor(const VELResources& /*resources*/) {
  return platform::Color::white(1, 0.5f);
}

std::optional<std::string> contentViewsStringForId(const VELResources& resources, std::int32_t id) {
  // The sign is tested before the cast, since a negative id would turn into a huge index.
  PLATFORM_ASSERT(id >= 0 && static_cast<std::size_t>(id) < kStringKeys.size(),
                  "not a string id of the content views");
  return resources.stringForKey(kStringKeys[static_cast<std::size_t>(id)],
                                kVELContentViewsBundleName);
}

std::optional<std::string> contentViewsNoNetworkString(const VELResources& resources) {
  return contentViewsStringForId(resources, VELContentViewsStringNoNetwork);
}

std::optional<std::string> contentViewsDefaultErrorString(const VELResources& resources) {
  return contentViewsStringForId(resources, VELContentViewsStringDefaultError);
}

// Returns the "NoServerAlertTitle" string, which the error object uses as a title and not on its
// button.
std::optional<std::string> contentViewsNoServerButtonString(const VELResources& resources) {
  return contentViewsStringForId(resources, VELContentViewsStringNoServer);
}

std::optional<std::string> contentViewsTryAgainButtonString(const VELResources& resources) {
  return contentViewsStringForId(resources, VELContentViewsStringTryAgain);
}
