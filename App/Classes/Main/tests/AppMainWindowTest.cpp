/*
 * Checks plain and cross-dissolved changes of the window's root, and that a wrapped screen reports
 * what its controller presents, moving time on with ui.run to see a fade midway and finished.
 */
#include "App/Classes/Main/AppMainWindow.h"

#include <gtest/gtest.h>

#include "App/Classes/Main/AppScreen.h"
#include "platform/ui/View.h"
#include "tests/fixtures/UiTestEnvironment.h"

namespace {

using platform::ViewController;

class AppMainWindowTest : public ::testing::Test {
 protected:
  // Declared before the window, so it is set up first and torn down last: the window's constructor
  // already asks for the main screen.
  kbtest::UiTestEnvironment ui;
  AppMainWindow window;
};

TEST_F(AppMainWindowTest, FirstRootIsSetAtOnceLaterOnesCrossDissolve) {
  window.makeKeyAndVisible();
  const auto first = std::make_shared<ViewController>();
  window.setRootViewController(AppScreen::wrap(first), false);
  EXPECT_EQ(window.window()->rootViewController(), first);
  EXPECT_EQ(window.window()->subviews().size(), 1u);

  const auto second = std::make_shared<ViewController>();
  window.setRootViewController(AppScreen::wrap(second), true);
  // The new screen is in place and laid out at once; only the fade runs.
  EXPECT_EQ(window.window()->rootViewController(), second);
  EXPECT_EQ(second->view()->superview(), window.window());
  // The root changes inside performWithoutAnimation, which keeps the new view from picking up
  // animations of the transition around it.
  EXPECT_EQ(second->view()->layer().animationKeys().size(), 0u);
  // The old look fades out as a picture above it.
  ASSERT_EQ(window.window()->subviews().size(), 2u);
  EXPECT_FALSE(window.window()->subviews().back()->layer().animationKeys().empty());
  // 0.6 s outlasts the 0.5 s fade: the picture is gone and the new screen is the one subview left.
  ui.run(0.6);
  EXPECT_EQ(window.window()->subviews().size(), 1u);
  // The switch-off during the root change must not outlast it.
  EXPECT_TRUE(platform::View::areAnimationsEnabled());
}

TEST_F(AppMainWindowTest, ScreensAnswerWhatTheirControllerPresents) {
  window.makeKeyAndVisible();
  const auto root = std::make_shared<ViewController>();
  const auto screen = AppScreen::wrap(root);
  window.setRootViewController(screen, false);
  EXPECT_EQ(screen->presentedViewController(), nullptr);

  const auto presented = std::make_shared<ViewController>();
  root->presentViewController(presented, false);
  // A plain ViewController is no screen itself, so the answer comes in a new wrapper and the
  // controllers inside are compared.
  const auto answer = std::dynamic_pointer_cast<AppScreen>(screen->presentedViewController());
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->controller(), presented);
  EXPECT_EQ(AppScreen::controllerOf(answer), presented);
}

}  // namespace
