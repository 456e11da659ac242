/*
 * Declares the accessors for the content views' image, overlay colour and localized texts, along
 * with the ids that select a text. Callers pass in the VELResources to search, and the bundle name
 * is fixed here.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "ui-toolkit/common/VELResources.h"

// The content views' group of the toolkit resources, in "VeltraKitContentViews.bundle".
inline constexpr const char* kVELContentViewsBundleName = "VeltraKitContentViews.bundle";

// The values are positions in the key table of the .cpp file, so they must stay contiguous from 0
// and in the table's order.
enum VELContentViewsStringID : std::int32_t {
  VELContentViewsStringNoNetwork = 0,
  VELContentViewsStringDefaultError = 1,
  VELContentViewsStringNoServer = 2,
  VELContentViewsStringTryAgain = 3,
};

// Looks for the name in the content views' bundle.
std::shared_ptr<const platform::Image> contentViewsImageWithResourceName(
    const VELResources& resources, const std::string& name);
std::shared_ptr<const platform::Image> contentViewsErrorImage(const VELResources& resources);
// Half-transparent white over disabled rows.
platform::Color disabledOverlayBackgroundColor(const VELResources& resources);
// The id must be one of VELContentViewsStringID.
std::optional<std::string> contentViewsStringForId(const VELResources& resources, std::int32_t id);
// The optional is whatever the resources return for the key, so callers have to cope with a
// missing text.
std::optional<std::string> contentViewsNoNetworkString(const VELResources& resources);
std::optional<std::string> contentViewsDefaultErrorString(const VELResources& resources);
std::optional<std::string> contentViewsNoServerButtonString(const VELResources& resources);
std::optional<std::string> contentViewsTryAgainButtonString(const VELResources& resources);
