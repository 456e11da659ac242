#include "platform/host/HostDeviceChoice.h"

#include <algorithm>
#include <array>

#include "platform/ui/Application.h"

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

// The interface orientation after the device turned a quarter to the left (counter-clockwise)
// or to the right.
InterfaceOrientation turned(InterfaceOrientation orientation, bool left) {
  constexpr std::array kLeftwards = {
      InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeRight,
      InterfaceOrientation::PortraitUpsideDown, InterfaceOrientation::LandscapeLeft};
  std::size_t at = 0;
  while (at < kLeftwards.size() && kLeftwards[at] != orientation) ++at;
  if (at == kLeftwards.size()) at = 0;  // unknown: as portrait
  return kLeftwards[(at + (left ? 1 : kLeftwards.size() - 1)) % kLeftwards.size()];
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

// Where a Rotate item turns the device: a half turn shows the picture as it was, so only an
// orientation of the other shape changes what the window shows.
std::optional<InterfaceOrientation> HostDeviceChoice::rotation(const Application& application,
                                                               bool left) {
  const InterfaceOrientation shown = application.statusBarOrientation();
  InterfaceOrientation to = shown;
  for (int quarter = 1; quarter < 4; ++quarter) {
    to = turned(to, left);
    if (isLandscape(to) != isLandscape(shown) && application.interfaceFollows(to)) return to;
  }
  return std::nullopt;
}

bool HostDeviceChoice::rotate(Application& application, bool left) {
  const auto to = rotation(application, left);
  if (to) application.rotate(*to);
  return to.has_value();
}

bool HostDeviceChoice::canRotate(const Application& application) {
  return rotation(application, true).has_value();
}

}  // namespace platform
