/*
 * Drives real switches and switch rows in a window with simulated taps and drags, then checks
 * state, geometry, events and accessibility. SwitchTest provides a lone switch and counts its
 * value-changed events; SwitchContentViewTest builds on it and adds rows made from objects.
 * Gestures are followed by a wait of 0.5 seconds, twice the switch's animation time of 0.25, so
 * positions are read at rest.
 */
#include "ui-toolkit/switch/VELSwitch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Screen.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/ScopedEnvironmentVariable.h"
#include "tests/fixtures/UiTestEnvironment.h"
#include "ui-toolkit/switch/VELSwitchContentView.h"
#include "ui-toolkit/switch/VELSwitchContentViewObject.h"

namespace {

using platform::Point;

// A phone window with a switch at (100, 100) whose value-changed events are counted. The thumb
// is 23 wide, 2 from either end: its centre is at 13.5 when off and 46.5 when on.
class SwitchTest : public ::testing::Test, public kbtest::UiWindowTestEnvironment {
 protected:
  // The driver is created last, when the window already contains the switch.
  SwitchTest() {
    control = VELSwitch::switchControl();
    control->setFrame({100, 100, VELSwitch::kWidth, VELSwitch::kHeight});
    control->addHandler([this](platform::Control&) { ++changes; },
                        platform::ControlEventValueChanged);
    window->addSubview(control);
    driver.emplace(platform::Screen::main());
  }
  // The driver goes before the control and the window it acts on.
  ~SwitchTest() override { driver.reset(); }

  // Measured in the switch's own coordinates, whereas the driver's drags use window points, 100
  // further along each axis.
  float thumbCentre() const { return control->thumbImageView()->center().x; }

  std::shared_ptr<VELSwitch> control;
  std::optional<platform::UiDriver> driver;
  int changes = 0;
};

TEST_F(SwitchTest, StatesSetInCodeSendNothingTheUsersDo) {
  EXPECT_FALSE(control->isOn());
  EXPECT_FLOAT_EQ(thumbCentre(), 13.5f);
  control->setOn(true);
  // Animated on purpose: neither way of setting the state in code may send an event.
  control->setOn(false, true);
  driver->wait(0.5);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(control->accessibilityValue(), "Off");

  driver->tap(*control);
  driver->wait(0.5);
  EXPECT_TRUE(control->isOn());
  EXPECT_EQ(changes, 1);
  EXPECT_FLOAT_EQ(thumbCentre(), 46.5f);
  EXPECT_EQ(control->accessibilityValue(), "On");
  // The track has to slide too: when on, its centre lies at x = 60.
  EXPECT_FLOAT_EQ(control->trackImageView()->center().x, VELSwitch::kWidth);
}

TEST_F(SwitchTest, DragsDecideByHowFarTheThumbWent) {
  // Across to the far end: on.
  driver->pan({113, 113}, {158, 113});
  // The drag starts at 13 inside the switch, on the thumb, and goes 45 to the right, more than the
  // 33 between the thumb's two centres (46.5 - 13.5).
  driver->wait(0.5);
  EXPECT_TRUE(control->isOn());
  EXPECT_EQ(changes, 1);

  // Back a little, not past half way: still on, no event, and the thumb returns to its end.
  driver->pan({150, 113}, {135, 113});
  // This one starts at 50, on the thumb at its on end, and goes back 15, just short of half the
  // 33, which is 16.5.
  driver->wait(0.5);
  EXPECT_TRUE(control->isOn());
  EXPECT_EQ(changes, 1);
  EXPECT_FLOAT_EQ(thumbCentre(), 46.5f);
}

TEST_F(SwitchTest, DisabledSwitchIgnoresTouches) {
  control->setEnabled(false);
  EXPECT_FLOAT_EQ(control->alpha(), 0.4f);
  driver->tap(*control);
  // The same drag that turns an enabled switch on in the test above.
  driver->pan({113, 113}, {158, 113});
  driver->wait(0.5);
  EXPECT_FALSE(control->isOn());
  EXPECT_EQ(changes, 0);
  EXPECT_FLOAT_EQ(thumbCentre(), 13.5f);
  control->setEnabled(true);
  EXPECT_FLOAT_EQ(control->alpha(), 1.0f);
}

TEST_F(SwitchTest, LabelsFollowTheFirstPreferredLanguage) {
  // "on" is 11 points wide and "off" 17; "I" 3 and "O" 5.
  struct Case {
    const char* language;
    float onWidth, offWidth;
  };
  for (const auto& c : {Case{"en_GB:de", 11, 17}, Case{"de:en_GB", 3, 5}}) {
    // Must be set before the switch is made, because switchControl() chooses the labels; the
    // fixture's own switch is too early for this. Both cases list the same two languages, so only
    // their order can explain the different widths.
    kbtest::ScopedEnvironmentVariable language("LANGUAGE", c.language);
    const auto made = VELSwitch::switchControl();
    EXPECT_FLOAT_EQ(made->switchLabelOn()->frame().size.width, c.onWidth) << c.language;
    EXPECT_FLOAT_EQ(made->switchLabelOff()->frame().size.width, c.offWidth) << c.language;
  }
}

// Claims every change by returning true, which keeps the row from calling the block.
class AnsweringDelegate : public VELSwitchContentViewDelegate {
 public:
  bool switchObject(VELSwitchContentViewObject&, bool on) override {
    ++calls;
    last = on;
    return true;
  }
  int calls = 0;
  bool last = false;
};

// Keeps the default answer of false, so the block still gets the change.
class SilentDelegate : public VELSwitchContentViewDelegate {};

class SwitchContentViewTest : public SwitchTest {
 protected:
  // Takes a row through its normal steps: the object's class makes the view, the object is bound,
  // and the view joins the window. The layout is forced at the end because layoutSubviews() places
  // the switch, and a tap needs it in place. At y = 200 the row stays clear of the fixture's
  // switch, which ends at 127.
  std::shared_ptr<VELSwitchContentView> show(
      const std::shared_ptr<VELSwitchContentViewObject>& object) {
    auto view = std::static_pointer_cast<VELSwitchContentView>(
        object->contentViewClass().makeContentView());
    view->setFrame({0, 200, 320, 60});
    view->updateViewWithObject(object);
    window->addSubview(view);
    view->layoutIfNeeded();
    return view;
  }
};

TEST_F(SwitchContentViewTest, AnsweringDelegateTakesTheChangeBeforeTheBlock) {
  // Kept in a local variable because the object refers to its delegate only weakly.
  const auto delegate = std::make_shared<AnsweringDelegate>();
  int blockCalls = 0;
  const auto object = VELSwitchContentViewObject::switchObjectWithText("Wi-Fi", false, 7, delegate);
  object->setSwitchBlock([&](VELSwitchContentViewObject&, std::int32_t, bool) { ++blockCalls; });
  const auto view = show(object);
  driver->tap(*view->switchControl());
  driver->wait(0.5);
  EXPECT_EQ(delegate->calls, 1);
  EXPECT_TRUE(delegate->last);
  EXPECT_EQ(blockCalls, 0);
  EXPECT_TRUE(object->isOn());
}

TEST_F(SwitchContentViewTest, BlockHearsWhenTheDelegateDoesNotAnswer) {
  const auto delegate = std::make_shared<SilentDelegate>();
  std::int32_t element = 0;
  // The sign records the state and the number the id: a change to off gives -7, while 0 would mean
  // the block was never called.
  const auto object = VELSwitchContentViewObject::switchObjectWithText(
      "Wi-Fi", std::string("Home"), true, 7,
      [&](VELSwitchContentViewObject&, std::int32_t id, bool on) { element = on ? id : -id; });
  object->setDelegate(delegate);
  const auto view = show(object);
  EXPECT_TRUE(view->switchControl()->isOn());
  // The row starts on, so one tap turns it off.
  driver->tap(*view->switchControl());
  driver->wait(0.5);
  EXPECT_EQ(element, -7);
  EXPECT_FALSE(object->isOn());
}

TEST_F(SwitchContentViewTest, SwitchSitsAtTheRightAndReuseClearsItsIdentity) {
  const auto object = VELSwitchContentViewObject::switchObjectWithText(
      "Wi-Fi", false, 7, std::weak_ptr<VELSwitchContentViewDelegate>());
  object->setAccessibilityIdentifier(std::string("wifi"));
  object->setSwitchEnabled(false);
  const auto view = show(object);
  // The height left over is 60 - 27 = 33, and half of it, 16.5, is rounded down to 16.
  EXPECT_EQ(view->switchControl()->frame(), (platform::Rect{320 - 60 - 13, 16, 60, 27}));
  EXPECT_EQ(view->switchControl()->accessibilityIdentifier(), "wifi_switch");
  EXPECT_EQ(view->switchControl()->accessibilityLabel(), "Wi-Fi");
  EXPECT_FALSE(view->switchControl()->isEnabled());
  EXPECT_EQ(object->switchContentView(), view);
  // The text keeps clear of the switch.
  EXPECT_FLOAT_EQ(view->boundsForText().maxX(), 320 - 13 - 60 - 13);

  view->prepareForReuse();
  EXPECT_EQ(view->switchControl()->accessibilityIdentifier(), std::nullopt);
  EXPECT_EQ(view->accessibilityIdentifier(), std::nullopt);
  EXPECT_TRUE(view->switchControl()->isEnabled());
  // Reuse must also break the link from the object back to the view.
  EXPECT_FALSE(object->switchContentView());
  // The null argument selects the overload taking a block, as a weak pointer cannot be made from
  // it. This second object has no identifier, so one left over from the first row would show up
  // here.
  view->updateViewWithObject(
      VELSwitchContentViewObject::switchObjectWithText("Bluetooth", false, 8, nullptr));
  EXPECT_EQ(view->switchControl()->accessibilityIdentifier(), std::nullopt);
}

}  // namespace
