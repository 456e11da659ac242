#include "platform/host/HostDeviceChoice.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

using SizeOption = HostDeviceChoice::SizeOption;

// A device offers the sizes of its own kind only: the tablet's screens, laid out for its width,
// do not fit a phone's.
constexpr std::array kPhoneSizes = {
    SizeOption{"320x480", "320 × 480", {320, 480}},
    SizeOption{"320x568", "320 × 568", {320, 568}},
    SizeOption{"375x667", "375 × 667", {375, 667}},
};
constexpr std::array kPadSizes = {
    SizeOption{"768x1024", "768 × 1024", {768, 1024}},
};

PlatformProfile defaultOf(UserInterfaceIdiom idiom) {
  return idiom == UserInterfaceIdiom::Pad ? PlatformProfile::pad() : PlatformProfile::phone();
}

bool offers(UserInterfaceIdiom idiom, Size size) {
  return std::ranges::any_of(HostDeviceChoice::sizesOf(idiom),
                             [&](const SizeOption& option) { return option.size == size; });
}

}  // namespace

HostDeviceChoice::HostDeviceChoice(const PlatformProfile& shown, InterfaceOrientation orientation)
    : shown_(shown), orientation_(orientation) {}

std::span<const SizeOption> HostDeviceChoice::sizesOf(UserInterfaceIdiom idiom) {
  if (idiom == UserInterfaceIdiom::Pad) return kPadSizes;
  return kPhoneSizes;
}

std::string_view HostDeviceChoice::sizeId(Size size) {
  for (const auto idiom : {UserInterfaceIdiom::Phone, UserInterfaceIdiom::Pad}) {
    for (const auto& option : sizesOf(idiom)) {
      if (option.size == size) return option.id;
    }
  }
  return {};
}

PlatformProfile HostDeviceChoice::fitted(const PlatformProfile& profile) {
  if (offers(profile.idiom, profile.screenSize)) return profile;
  PlatformProfile fitted = profile;
  fitted.screenSize = defaultOf(profile.idiom).screenSize;
  return fitted;
}

PlatformProfile HostDeviceChoice::device(UserInterfaceIdiom idiom) const {
  PlatformProfile profile = defaultOf(idiom);
  if (offers(idiom, shown_.screenSize)) profile.screenSize = shown_.screenSize;
  profile.orientation = orientation_;
  return profile;
}

std::optional<PlatformProfile> HostDeviceChoice::size(std::string_view id) const {
  for (const auto& option : sizesOf(shown_.idiom)) {
    if (option.id != id) continue;
    PlatformProfile profile = shown_;
    profile.screenSize = option.size;
    profile.orientation = orientation_;
    return profile;
  }
  return std::nullopt;
}

}  // namespace platform
