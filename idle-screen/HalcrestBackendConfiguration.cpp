/*
 * Picks an origin by environment number and joins it to fixed paths to form the request addresses.
 */
#include "idle-screen/HalcrestBackendConfiguration.h"

#include "platform/core/Format.h"

const std::string& HalcrestBackendConfiguration::originForEnvironment(int environment) const {
  // The range check guards the array index: 3 gives origins[3], while -1 or 7 falls through to
  // origins[4].
  if (environment >= kDogfood && environment <= kProduction) return origins[environment];
  return origins[4];
}

// Each path starts with a slash, so the origin must not end in one.
HalcrestBackendAddresses::HalcrestBackendAddresses(const std::string& origin)
    : settings(origin + "/plix/kestrelbox/home/settings/new"),
      metadata(origin + "/plix/kestrelbox/home/settings/metadata"),
      devices(origin + "/plix/kestrelbox/home/devices?e=RuvoUserTopicSettings"),
      albums(platform::format(
          "%@/plix/kestrelbox/home/albums?banner-image-width=%d&banner-image-height=%d&e="
          "RuvoUserTopicSettings",
          origin, kBannerImageWidth, kBannerImageHeight)),
      secondScreen(origin + "/plix/kestrelbox/home/gsse?rt=b&e=RuvoSecondScreenExperience") {}
