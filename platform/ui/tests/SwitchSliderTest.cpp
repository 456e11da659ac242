/*
 * Sends touches to a switch and a slider in a key window and collects the values their change
 * handlers report. Each test compares the collected list with the control's final value, which
 * separates changes made by touch from those made in code.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Clock.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

TEST(SwitchSliderTest, SwitchFlipsOnATapInsideOnly) {
  auto window = Window::make();
  window->makeKeyAndVisible();
  auto toggle = View::make<Switch>({10, 10, 51, 31});
  window->addSubview(toggle);
  std::vector<bool> values;
  toggle->addHandler([&](Control& c) { values.push_back(static_cast<Switch&>(c).isOn()); },
                     ControlEventValueChanged);

  window->sendTouch(1, TouchPhase::Began, {20, 20});
  window->sendTouch(1, TouchPhase::Ended, {20, 20});
  // The second touch starts inside the switch but is lifted far outside, so it must not flip it
  // back.
  window->sendTouch(1, TouchPhase::Began, {20, 20});
  window->sendTouch(1, TouchPhase::Moved, {300, 300});
  window->sendTouch(1, TouchPhase::Ended, {300, 300});
  // Setting the value in code changes the switch without reporting, so the list still holds one
  // entry.
  toggle->setOn(false);
  EXPECT_EQ(values, std::vector<bool>{true});
  EXPECT_FALSE(toggle->isOn());
}

TEST(SwitchSliderTest, SliderFollowsTheThumbAndReportsPerItsMode) {
  for (const bool continuous : {true, false}) {
    auto window = Window::make();
    window->makeKeyAndVisible();
    // Track of 100 points: the thumb centre runs from x 11.5 to 111.5.
    auto slider = View::make<Slider>({0, 0, 123, 23});
    window->addSubview(slider);
    slider->setMinimumValue(0);
    slider->setMaximumValue(10);
    slider->setContinuous(continuous);
    std::vector<float> reported;
    slider->addHandler([&](Control& c) { reported.push_back(static_cast<Slider&>(c).value()); },
                       ControlEventValueChanged);

    // Value is (x - 11.5) / 100 × 10: 31.5 gives 2, 61.5 gives 5, and 500 is held at the maximum,
    // 10. The touch down already moves the thumb.
    window->sendTouch(1, TouchPhase::Began, {31.5f, 10});
    window->sendTouch(1, TouchPhase::Moved, {61.5f, 10});
    window->sendTouch(1, TouchPhase::Moved, {500, 10});
    window->sendTouch(1, TouchPhase::Ended, {500, 10});
    EXPECT_FLOAT_EQ(slider->value(), 10);
    // A continuous slider reports at each new position and not again on lifting; the other kind
    // reports once, at the end.
    const std::vector<float> expected =
        continuous ? std::vector<float>{2, 5, 10} : std::vector<float>{10};
    EXPECT_EQ(reported, expected) << continuous;
  }
}

}  // namespace
}  // namespace platform
