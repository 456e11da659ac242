/*
 * Looks up the web screens' images and strings in the toolkit's shared resources, within one
 * bundle. The named image getters all go through webImageWithResourceName, and strings are reached
 * by their position in a key table.
 */
#include "ui-toolkit/web-view/VELWebResources.h"

#include <array>

#include "ui-toolkit/common/VELResources.h"

namespace {

constexpr const char* kBundleName = "VeltraKitWeb.bundle";
// A key's position is its public id, and the header's webLoadingString relies on 0. Add new keys
// at the end and raise the array size with them.
constexpr std::array<const char*, 1> kStringKeys = {"VeltraKitWebLoading"};

const VELResources& resources() {
  return *VELResources::sharedInstance();
}

}  // namespace

std::shared_ptr<const platform::Image> VELWebResources::webImageWithResourceName(
    const std::string& name) {
  return resources().imageWithResourceName(name, std::string(kBundleName));
}

std::shared_ptr<const platform::Image> VELWebResources::webClose() {
  return webImageWithResourceName("ic_nav_close");
}

std::shared_ptr<const platform::Image> VELWebResources::webShadow() {
  return webImageWithResourceName("sheet_shadow");
}

std::shared_ptr<const platform::Image> VELWebResources::webBackImage() {
  return webImageWithResourceName("webview_back");
}

std::shared_ptr<const platform::Image> VELWebResources::webBackImageDisabled() {
  return webImageWithResourceName("webview_back_disabled");
}

std::shared_ptr<const platform::Image> VELWebResources::webForwardImage() {
  return webImageWithResourceName("webview_forward");
}

std::shared_ptr<const platform::Image> VELWebResources::webForwardImageDisabled() {
  return webImageWithResourceName("webview_forward_disabled");
}

std::shared_ptr<const platform::Image> VELWebResources::webReloadImage() {
  return webImageWithResourceName("webview_reload");
}

std::shared_ptr<const platform::Image> VELWebResources::webActionImage() {
  return webImageWithResourceName("ic_overflow_action");
}

// An id beyond the table, such as 1 with a single key, makes at() throw std::out_of_range. A
// string the bundle lacks comes back as its key, so id 0 would then show "VeltraKitWebLoading".
std::string VELWebResources::webStringForId(std::size_t id) {
  const std::string key = kStringKeys.at(id);
  return resources().stringForKey(key, kBundleName).value_or(key);
}
