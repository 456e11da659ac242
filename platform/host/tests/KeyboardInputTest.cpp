#include "platform/host/KeyboardInput.h"

#include <gtest/gtest.h>

#include "platform/text/FakeTextEngine.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

class KeyboardInputTest : public ::testing::Test {
 protected:
  KeyboardInputTest() {
    window->addSubview(field);
    window->addSubview(textView);
    window->makeKeyAndVisible();
    field->addHandler([this](Control&) { ++returns; }, ControlEventEditingDidEndOnExit);
  }

  ScopedTextEngine engine{std::make_shared<FakeTextEngine>()};
  std::shared_ptr<Screen> screen = std::make_shared<Screen>(PlatformProfile::phone());
  std::shared_ptr<Window> window = Window::make(screen);
  std::shared_ptr<TextField> field = View::make<TextField>({{10, 10}, {200, 30}});
  std::shared_ptr<TextView> textView = View::make<TextView>({{10, 50}, {200, 100}});
  KeyboardInput keyboard{screen};
  int returns = 0;
};

TEST_F(KeyboardInputTest, KeysEditTheFirstResponderOfTheKeyWindow) {
  EXPECT_FALSE(keyboard.insertText("a"));  // no first responder yet

  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_TRUE(keyboard.insertText("ab\xC3\xA9"));
  EXPECT_TRUE(keyboard.deleteBackward());
  EXPECT_TRUE(keyboard.pressReturn());
  EXPECT_EQ(field->text(), "ab");
  EXPECT_EQ(returns, 1);

  ASSERT_TRUE(textView->becomeFirstResponder());
  EXPECT_TRUE(keyboard.insertText("x"));
  EXPECT_TRUE(keyboard.pressReturn());
  EXPECT_EQ(textView->text(), "x\n");
  EXPECT_EQ(field->text(), "ab");

  // Another window that is key now takes the keys, and has no text input.
  auto other = Window::make(screen);
  other->makeKeyAndVisible();
  EXPECT_FALSE(keyboard.insertText("y"));
  EXPECT_FALSE(keyboard.deleteBackward());
  EXPECT_EQ(textView->text(), "x\n");
}

}  // namespace
}  // namespace platform
