#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Image.h"
#include "ui-toolkit/common/VELResources.h"

// The collection library's group of the toolkit resources, in "VeltraKitCollections.bundle".
inline constexpr const char* kVELCollectionsBundleName = "VeltraKitCollections.bundle";

// Posted with the collection view as sender when the user starts dragging it.
inline constexpr const char* kVELCollectionViewWillBeginDraggingNotification =
    "kVELCollectionViewWillBeginDraggingNotification";

enum VELCollectionViewsStringID : std::int32_t {
  VELCollectionViewsStringDeleteButton = 0,
};

std::shared_ptr<const platform::Image> collectionsImageWithResourceName(
    const VELResources& resources, const std::string& name);
std::shared_ptr<const platform::Image> cellDeleteImage(const VELResources& resources);
// The id must be one of VELCollectionViewsStringID.
std::optional<std::string> collectionViewsStringForId(const VELResources& resources,
                                                      std::int32_t id);
std::optional<std::string> collectionsDeleteButtonString(const VELResources& resources);
