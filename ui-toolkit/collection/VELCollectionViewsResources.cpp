/*
 * Looks up the collection views' images and strings in a VELResources, with the bundle name filled
 * in. Images go by name and strings by an id that indexes a table of keys; the delete button's
 * image and label are short calls on these two paths.
 */
#include "ui-toolkit/collection/VELCollectionViewsResources.h"

#include <array>

#include "platform/core/Assert.h"

namespace {
// Indexed by VELCollectionViewsStringID, so the order must follow the enum: id 0 gives
// "DeleteButton".
constexpr std::array<const char*, 1> kStringKeys{"DeleteButton"};
}  // namespace

std::shared_ptr<const platform::Image> collectionsImageWithResourceName(
    const VELResources& resources, const std::string& name) {
  return resources.imageWithResourceName(name, std::string(kVELCollectionsBundleName));
}

std::shared_ptr<const platform::Image> cellDeleteImage(const VELResources& resources) {
  return collectionsImageWithResourceName(resources, "cell_delete");
}

std::optional<std::string> collectionViewsStringForId(const VELResources& resources,
                                                      std::int32_t id) {
  PLATFORM_ASSERT(id >= 0 && static_cast<std::size_t>(id) < kStringKeys.size(),
                  "not a string id of the collection views");
  return resources.stringForKey(kStringKeys[static_cast<std::size_t>(id)],
                                kVELCollectionsBundleName);
}

std::optional<std::string> collectionsDeleteButtonString(const VELResources& resources) {
  return collectionViewsStringForId(resources, VELCollectionViewsStringDeleteButton);
}
