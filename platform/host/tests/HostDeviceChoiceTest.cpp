#include "platform/host/HostDeviceChoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/host/DisplayTransform.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform {

// What the test's failures say of a device.
static void PrintTo(const PlatformProfile& profile, std::ostream* out) {
  *out << (profile.idiom == UserInterfaceIdiom::Pad ? "pad " : "phone ") << profile.screenSize.width
       << "x" << profile.screenSize.height << " orientation "
       << static_cast<int>(profile.orientation);
}

static void PrintTo(InterfaceOrientation orientation, std::ostream* out) {
  constexpr const char* kNames[] = {"unknown", "portrait", "upside down", "landscape left",
                                    "landscape right"};
  *out << kNames[static_cast<int>(orientation)];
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

// A screen that stands in portrait only, as the crash report's does on a phone.
class PortraitOnlyController : public ViewController {
 public:
  std::uint32_t supportedInterfaceOrientations() const override {
    return InterfaceOrientationMaskPortrait;
  }
};

// A device of the idiom with one window, its app held as the user holds the device: the
// interface turned there where its screen takes it, and the screen's own rotation after.
class TurnedDevice {
 public:
  TurnedDevice(Idiom idiom, Turn held, bool portraitOnly) {
    Screen::setMain(std::make_shared<Screen>(
        deviceAt(idiom, idiom == Idiom::Pad ? Size{768, 1024} : Size{320, 568})));
    Application::setShared(application);
    window = Window::make();
    window->setRootViewController(std::make_shared<ViewController>());
    window->makeKeyAndVisible();
    if (held != Turn::Portrait) application->rotate(held);
    if (portraitOnly) window->setRootViewController(std::make_shared<PortraitOnlyController>());
  }
  ~TurnedDevice() {
    window.reset();
    Application::setShared(nullptr);
    Screen::setMain(nullptr);
  }
  TurnedDevice(const TurnedDevice&) = delete;
  TurnedDevice& operator=(const TurnedDevice&) = delete;

  // What the window shows: the display's size, wider than tall on the device's side.
  static std::string shown() {
    const Size size = DisplayTransform::of(*Screen::main()).displaySize();
    return std::to_string(static_cast<int>(size.width)) + "x" +
           std::to_string(static_cast<int>(size.height));
  }

  NotificationCenter center;
  ApplicationLifecycle lifecycle{center};
  std::shared_ptr<Application> application = std::make_shared<Application>(lifecycle);
  std::shared_ptr<Window> window;
};

// Rotate Left (L) and Right (R) pressed in turn on a phone (its screens take all but upside
// down), a tablet (all four) and a phone screen that takes portrait only: where the interface
// stands at the end and what the window shows. Each press changes what the window shows and
// leaves the device as the interface stands, or, where the screen takes no other orientation,
// changes nothing and the items are off.
TEST(HostDeviceChoiceTest, EachRotatePressTurnsWhatTheWindowShows) {
  const struct {
    Idiom idiom;
    Turn held;
    bool portraitOnly;
    std::string presses;
    Turn reached;
    std::string shows;
  } cases[] = {
      {Idiom::Phone, Turn::Portrait, false, "R", Turn::LandscapeLeft, "568x320"},
      {Idiom::Phone, Turn::Portrait, false, "RR", Turn::Portrait, "320x568"},
      {Idiom::Phone, Turn::Portrait, false, "RRR", Turn::LandscapeLeft, "568x320"},
      {Idiom::Phone, Turn::Portrait, false, "RRRR", Turn::Portrait, "320x568"},
      {Idiom::Phone, Turn::Portrait, false, "RL", Turn::Portrait, "320x568"},
      {Idiom::Phone, Turn::Portrait, false, "RRL", Turn::LandscapeRight, "568x320"},
      {Idiom::Phone, Turn::Portrait, false, "RRLR", Turn::Portrait, "320x568"},
      {Idiom::Phone, Turn::Portrait, false, "L", Turn::LandscapeRight, "568x320"},
      {Idiom::Phone, Turn::Portrait, false, "LL", Turn::Portrait, "320x568"},
      {Idiom::Phone, Turn::Portrait, false, "LR", Turn::Portrait, "320x568"},
      {Idiom::Phone, Turn::LandscapeRight, false, "R", Turn::Portrait, "320x568"},
      {Idiom::Phone, Turn::LandscapeRight, false, "L", Turn::Portrait, "320x568"},
      // Held upside down (as the tablet was), the phone's app stands in portrait.
      {Idiom::Phone, Turn::PortraitUpsideDown, false, "", Turn::Portrait, "320x568"},
      {Idiom::Phone, Turn::PortraitUpsideDown, false, "R", Turn::LandscapeLeft, "568x320"},
      {Idiom::Phone, Turn::PortraitUpsideDown, false, "L", Turn::LandscapeRight, "568x320"},
      {Idiom::Pad, Turn::Portrait, false, "R", Turn::LandscapeLeft, "1024x768"},
      {Idiom::Pad, Turn::Portrait, false, "RR", Turn::PortraitUpsideDown, "768x1024"},
      {Idiom::Pad, Turn::Portrait, false, "RRR", Turn::LandscapeRight, "1024x768"},
      {Idiom::Pad, Turn::Portrait, false, "RRRR", Turn::Portrait, "768x1024"},
      {Idiom::Pad, Turn::Portrait, false, "RL", Turn::Portrait, "768x1024"},
      {Idiom::Pad, Turn::Portrait, false, "RRL", Turn::LandscapeLeft, "1024x768"},
      {Idiom::Pad, Turn::Portrait, false, "L", Turn::LandscapeRight, "1024x768"},
      {Idiom::Pad, Turn::Portrait, false, "LL", Turn::PortraitUpsideDown, "768x1024"},
      {Idiom::Pad, Turn::Portrait, false, "LLLL", Turn::Portrait, "768x1024"},
      {Idiom::Pad, Turn::Portrait, false, "LR", Turn::Portrait, "768x1024"},
      // Portrait only: a screen come while the phone lay on its side turns upright at the first
      // press either way, and then takes no turn.
      {Idiom::Phone, Turn::Portrait, true, "R", Turn::Portrait, "320x568"},
      {Idiom::Phone, Turn::Portrait, true, "LR", Turn::Portrait, "320x568"},
      {Idiom::Phone, Turn::LandscapeLeft, true, "", Turn::LandscapeLeft, "568x320"},
      {Idiom::Phone, Turn::LandscapeLeft, true, "R", Turn::Portrait, "320x568"},
      {Idiom::Phone, Turn::LandscapeLeft, true, "L", Turn::Portrait, "320x568"},
      {Idiom::Phone, Turn::LandscapeRight, true, "RL", Turn::Portrait, "320x568"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.idiom == Idiom::Pad ? "pad" : "phone") << " held "
                 << testing::PrintToString(c.held) << (c.portraitOnly ? " portrait only" : "")
                 << ", pressed " << c.presses);
    TurnedDevice device(c.idiom, c.held, c.portraitOnly);
    Application& app = *device.application;
    for (const char press : c.presses) {
      const std::string before = TurnedDevice::shown();
      const bool on = HostDeviceChoice::canRotate(app);
      EXPECT_EQ(HostDeviceChoice::rotate(app, press == 'L'), on) << press;
      if (on) {
        EXPECT_NE(TurnedDevice::shown(), before) << press << ": the window shows the same";
        EXPECT_EQ(app.deviceOrientation(), app.statusBarOrientation()) << press;
      } else {
        EXPECT_EQ(TurnedDevice::shown(), before) << press;
      }
    }
    EXPECT_EQ(app.statusBarOrientation(), c.reached);
    EXPECT_EQ(TurnedDevice::shown(), c.shows);
    EXPECT_EQ(HostDeviceChoice::canRotate(app), !c.portraitOnly || c.reached != Turn::Portrait);
  }
}

// A turn on a portrait-only screen is the device's too: the screen that comes after it stands
// as the device is held.
TEST(HostDeviceChoiceTest, TheScreenAfterAPortraitOnlyOneStandsAsTheDeviceWasTurned) {
  TurnedDevice device(Idiom::Phone, Turn::LandscapeLeft, true);
  Application& app = *device.application;
  HostDeviceChoice::rotate(app, false);
  device.window->setRootViewController(std::make_shared<ViewController>());
  app.attemptRotationToDeviceOrientation();
  EXPECT_EQ(app.statusBarOrientation(), Turn::Portrait);
  EXPECT_EQ(app.deviceOrientation(), Turn::Portrait);
}

}  // namespace
}  // namespace platform
