#include "platform/host/HostDeviceChoice.h"

#include <array>

namespace platform {
namespace {

using SizeOption = HostDeviceChoice::SizeOption;

constexpr std::array kDeviceSizes = {
    SizeOption{"320x480", "320 × 480", {320, 480}},
    SizeOption{"320x568", "320 × 568", {320, 568}},
    SizeOption{"375x667", "375 × 667", {375, 667}},
    SizeOption{"768x1024", "768 × 1024", {768, 1024}},
};

}  // namespace

HostDeviceChoice::HostDeviceChoice(const PlatformProfile& shown, InterfaceOrientation orientation)
    : shown_(shown), orientation_(orientation) {}

std::span<const SizeOption> HostDeviceChoice::sizesOf(UserInterfaceIdiom) {
  return kDeviceSizes;
}

std::string_view HostDeviceChoice::sizeId(Size size) {
  for (const auto& option : kDeviceSizes) {
    if (option.size == size) return option.id;
  }
  return {};
}

PlatformProfile HostDeviceChoice::fitted(const PlatformProfile& profile) {
  return profile;
}

PlatformProfile HostDeviceChoice::device(UserInterfaceIdiom idiom) const {
  return idiom == UserInterfaceIdiom::Pad ? PlatformProfile::pad() : PlatformProfile::phone();
}

std::optional<PlatformProfile> HostDeviceChoice::size(std::string_view id) const {
  for (const auto& option : sizesOf(shown_.idiom)) {
    if (option.id != id) continue;
    PlatformProfile profile = shown_;
    profile.screenSize = option.size;
    return profile;
  }
  return std::nullopt;
}

}  // namespace platform
