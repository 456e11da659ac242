/*
 * Checks that each way of ending the saving-error alert calls just one of its two callbacks, once,
 * by showing the alert through the presenter, answering it and counting the calls.
 */
#include "App/Classes/Main/AppHalcrestAlertPresenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/ui/ViewController.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/UiTestEnvironment.h"
#include "ui-toolkit/dialogs/VELModalWindowController.h"

namespace {

// The manager's save stays in progress until the alert is answered: an alert that goes without a
// press, cancelled with the app's others on a change of screens, answers as its cancel button.
TEST(AppHalcrestAlertPresenterTest, ASavingErrorThatGoesUnansweredCancelsAsItsButtonDoes) {
  struct Case {
    const char* name;
    std::function<void(platform::UiDriver&)> answer;
    int cancels;
    int retries;
  };
  // Makes a step that taps the button with this text. The ASSERT leaves only the inner lambda, so
  // after a missing button the case still goes on to compare its counts.
  const auto tap = [](const char* text) {
    return [text](platform::UiDriver& driver) {
      const auto button = driver.findByText(text);
      ASSERT_TRUE(button) << text;
      driver.tap(*button);
    };
  };
  const Case cases[] = {
      {"cancelled with the app's alerts",
       [](platform::UiDriver&) { VELModalWindowController::sharedController().cancelModalViews(); },
       1, 0},
      {"its cancel button", tap("Cancel"), 1, 0},
      {"its retry button", tap("Try again"), 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The environment and presenter are new for each case, but the modal controller is shared,
    // hence the check for an empty stack at the end.
    kbtest::UiWindowTestEnvironment env;
    env.window->setRootViewController(std::make_shared<platform::ViewController>());
    platform::UiDriver driver;
    AppHalcrestAlertPresenter presenter;
    int cancels = 0;
    int retries = 0;
    // Both callbacks hold the local counters by reference, so the alert must not outlive this pass
    // of the loop.
    presenter.showSettingsSavingError([&] { ++cancels; }, [&] { ++retries; });
    env.run(1);
    ASSERT_TRUE(driver.findByText("Your idle screen settings could not be saved."));
    c.answer(driver);
    env.run(1);
    EXPECT_EQ(cancels, c.cancels);
    EXPECT_EQ(retries, c.retries);
    EXPECT_TRUE(VELModalWindowController::sharedController().modalViewStack().empty());
  }
}

}  // namespace
