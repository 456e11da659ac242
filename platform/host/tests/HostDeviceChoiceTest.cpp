#include "platform/host/HostDeviceChoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What the test's failures say of a device.
static void PrintTo(const PlatformProfile& profile, std::ostream* out) {
  *out << (profile.idiom == UserInterfaceIdiom::Pad ? "pad " : "phone ") << profile.screenSize.width
       << "x" << profile.screenSize.height << " orientation "
       << static_cast<int>(profile.orientation);
}

namespace {

using Idiom = UserInterfaceIdiom;
using Turn = InterfaceOrientation;

PlatformProfile deviceAt(Idiom idiom, Size size, Turn orientation = Turn::Portrait) {
  PlatformProfile profile = idiom == Idiom::Pad ? PlatformProfile::pad() : PlatformProfile::phone();
  profile.screenSize = size;
  profile.orientation = orientation;
  return profile;
}

std::vector<std::string_view> sizeIdsOf(Idiom idiom) {
  std::vector<std::string_view> ids;
  for (const auto& option : HostDeviceChoice::sizesOf(idiom)) ids.push_back(option.id);
  return ids;
}

TEST(HostDeviceChoiceTest, EachDeviceOffersItsOwnSizesWithItsDefaultAmongThem) {
  EXPECT_EQ(sizeIdsOf(Idiom::Phone),
            (std::vector<std::string_view>{"320x480", "320x568", "375x667"}));
  EXPECT_EQ(sizeIdsOf(Idiom::Pad), (std::vector<std::string_view>{"768x1024"}));
  for (const auto& device : {PlatformProfile::phone(), PlatformProfile::pad()}) {
    const auto offered = sizeIdsOf(device.idiom);
    EXPECT_NE(std::ranges::find(offered, HostDeviceChoice::sizeId(device.screenSize)),
              offered.end())
        << static_cast<int>(device.idiom);
  }
}

// Every device shown, at every size, turned or not, and every choice of the menu: a device
// keeps the size shown where it has it, a size it does not have is no choice, and the device
// stays turned as the user turned it.
TEST(HostDeviceChoiceTest, AChoiceGivesADeviceAtOneOfItsSizesTurnedAsBefore) {
  struct Case {
    PlatformProfile shown;
    Turn orientation;
    // Either a device or a size id.
    std::optional<Idiom> device;
    std::string size;
    std::optional<PlatformProfile> expected;
  };
  const Case cases[] = {
      // A device chosen.
      {deviceAt(Idiom::Phone, {320, 568}), Turn::Portrait, Idiom::Pad, "",
       deviceAt(Idiom::Pad, {768, 1024})},
      {deviceAt(Idiom::Phone, {375, 667}), Turn::LandscapeLeft, Idiom::Pad, "",
       deviceAt(Idiom::Pad, {768, 1024}, Turn::LandscapeLeft)},
      {deviceAt(Idiom::Pad, {768, 1024}), Turn::LandscapeRight, Idiom::Phone, "",
       deviceAt(Idiom::Phone, {320, 568}, Turn::LandscapeRight)},
      {deviceAt(Idiom::Phone, {320, 480}), Turn::LandscapeRight, Idiom::Phone, "",
       deviceAt(Idiom::Phone, {320, 480}, Turn::LandscapeRight)},
      {deviceAt(Idiom::Pad, {768, 1024}), Turn::PortraitUpsideDown, Idiom::Pad, "",
       deviceAt(Idiom::Pad, {768, 1024}, Turn::PortraitUpsideDown)},
      // A size chosen: the device's own.
      {deviceAt(Idiom::Phone, {320, 568}), Turn::LandscapeLeft, std::nullopt, "375x667",
       deviceAt(Idiom::Phone, {375, 667}, Turn::LandscapeLeft)},
      {deviceAt(Idiom::Phone, {375, 667}), Turn::Portrait, std::nullopt, "320x480",
       deviceAt(Idiom::Phone, {320, 480})},
      {deviceAt(Idiom::Phone, {320, 480}), Turn::PortraitUpsideDown, std::nullopt, "320x568",
       deviceAt(Idiom::Phone, {320, 568}, Turn::PortraitUpsideDown)},
      {deviceAt(Idiom::Pad, {768, 1024}), Turn::LandscapeLeft, std::nullopt, "768x1024",
       deviceAt(Idiom::Pad, {768, 1024}, Turn::LandscapeLeft)},
      // Another device's size, or none known: no choice.
      {deviceAt(Idiom::Phone, {320, 568}), Turn::Portrait, std::nullopt, "768x1024", std::nullopt},
      {deviceAt(Idiom::Pad, {768, 1024}), Turn::Portrait, std::nullopt, "320x480", std::nullopt},
      {deviceAt(Idiom::Pad, {768, 1024}), Turn::LandscapeLeft, std::nullopt, "375x667",
       std::nullopt},
      {deviceAt(Idiom::Phone, {320, 568}), Turn::Portrait, std::nullopt, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "shown " << static_cast<int>(c.shown.idiom) << " " << c.shown.screenSize.width
                 << "x" << c.shown.screenSize.height << " turned "
                 << static_cast<int>(c.orientation) << ", chosen "
                 << (c.device ? std::to_string(static_cast<int>(*c.device)) : c.size));
    const HostDeviceChoice choice(c.shown, c.orientation);
    const auto chosen = c.device ? std::optional(choice.device(*c.device)) : choice.size(c.size);
    EXPECT_EQ(chosen, c.expected);
  }
}

// A device given from outside the menu shows at one of its own sizes, as it is turned.
TEST(HostDeviceChoiceTest, AGivenDeviceIsFittedToOneOfItsSizes) {
  const struct {
    PlatformProfile given;
    PlatformProfile fitted;
  } cases[] = {
      {deviceAt(Idiom::Pad, {320, 480}, Turn::LandscapeLeft),
       deviceAt(Idiom::Pad, {768, 1024}, Turn::LandscapeLeft)},
      {deviceAt(Idiom::Phone, {768, 1024}), deviceAt(Idiom::Phone, {320, 568})},
      {deviceAt(Idiom::Phone, {375, 667}, Turn::LandscapeRight),
       deviceAt(Idiom::Phone, {375, 667}, Turn::LandscapeRight)},
      {deviceAt(Idiom::Pad, {768, 1024}), deviceAt(Idiom::Pad, {768, 1024})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(c.given.idiom) << " " << c.given.screenSize.width << "x"
                 << c.given.screenSize.height);
    EXPECT_EQ(HostDeviceChoice::fitted(c.given), c.fitted);
  }
}

}  // namespace
}  // namespace platform
