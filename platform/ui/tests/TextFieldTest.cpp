#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

class VetoingDelegate : public TextFieldDelegate {
 public:
  std::optional<bool> textFieldShouldBeginEditing(TextField&) override { return allowBegin; }
  std::optional<bool> textFieldShouldEndEditing(TextField&) override { return allowEnd; }
  void textFieldDidEndEditing(TextField&) override { log.emplace_back("did-end"); }
  std::optional<bool> textFieldShouldChangeCharacters(TextField& field, TextRange range,
                                                      std::string_view replacement) override {
    log.push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length) +
                  " '" + std::string(replacement) + "'");
    // No digits, and at most 7 bytes (the range is all ASCII in this test).
    if (replacement.find_first_of("0123456789") != std::string_view::npos) return false;
    return field.text().size() - static_cast<std::size_t>(range.length) + replacement.size() <= 7;
  }
  std::optional<bool> textFieldShouldReturn(TextField&) override { return allowReturn; }

  bool allowBegin = true;
  bool allowEnd = true;
  bool allowReturn = true;
  std::vector<std::string> log;
};

class TextFieldTest : public ::testing::Test {
 protected:
  TextFieldTest() {
    window->makeKeyAndVisible();
    window->addSubview(field);
    field->setDelegate(delegate);
  }

  std::shared_ptr<Window> window = Window::make();
  std::shared_ptr<TextField> field = View::make<TextField>({10, 10, 200, 30});
  std::shared_ptr<VetoingDelegate> delegate = std::make_shared<VetoingDelegate>();
};

struct EditStep {
  std::string input;  // "<" deletes backward, "[a,b]" selects
  std::string expectedText;
  std::int32_t expectedCaret;
};

TEST_F(TextFieldTest, EditingSequenceWithVetoes) {
  ASSERT_TRUE(field->becomeFirstResponder());
  const std::vector<EditStep> steps = {
      {"ab", "ab", 2},        {"c", "abc", 3},
      {"4", "abc", 3},                              // digits are vetoed
      {"defg", "abcdefg", 7}, {"h", "abcdefg", 7},  // too long
      {"<", "abcdef", 6},     {"[1,4]", "abcdef", 1},
      {"X", "aXf", 2},  // replaces the selection
      {"[0,0]", "aXf", 0},    {"<", "aXf", 0},
      {"[3,0]", "aXf", 3},    {"\xF0\x9F\x98\x80", "aXf\xF0\x9F\x98\x80", 5},
      {"<", "aXf", 3},
  };
  for (const auto& step : steps) {
    if (step.input == "<") {
      field->deleteBackward();
    } else if (step.input.front() == '[') {
      const auto comma = step.input.find(',');
      field->setSelectedRange(
          {std::stoi(step.input.substr(1)), std::stoi(step.input.substr(comma + 1))});
    } else {
      field->insertText(step.input);
    }
    EXPECT_EQ(field->text(), step.expectedText) << step.input;
    if (step.input.front() != '[') {
      EXPECT_EQ(field->selectedRange(), (TextRange{step.expectedCaret, 0})) << step.input;
    }
  }
  // Deleting at the start asks nothing; deleting an emoji removes its surrogate pair.
  EXPECT_EQ(std::count(delegate->log.begin(), delegate->log.end(), "change 3,2 ''"), 1);
  ASSERT_TRUE(field->resignFirstResponder());
}

TEST_F(TextFieldTest, BeginEndAndReturnFollowTheDelegate) {
  std::vector<std::string> events;
  field->addHandler([&](Control&) { events.emplace_back("begin"); }, ControlEventEditingDidBegin);
  field->addHandler([&](Control&) { events.emplace_back("changed"); }, ControlEventEditingChanged);
  field->addHandler([&](Control&) { events.emplace_back("end"); }, ControlEventEditingDidEnd);
  field->addHandler([&](Control&) { events.emplace_back("return"); },
                    ControlEventEditingDidEndOnExit);

  delegate->allowBegin = false;
  EXPECT_FALSE(field->becomeFirstResponder());
  EXPECT_FALSE(field->isEditing());
  delegate->allowBegin = true;
  ASSERT_TRUE(field->becomeFirstResponder());
  field->insertText("a");
  delegate->allowReturn = false;
  field->insertText("\n");
  delegate->allowReturn = true;
  field->insertText("\n");
  EXPECT_EQ(field->text(), "a");

  delegate->allowEnd = false;
  EXPECT_FALSE(field->resignFirstResponder());
  EXPECT_TRUE(field->isFirstResponder());
  delegate->allowEnd = true;
  EXPECT_TRUE(field->resignFirstResponder());
  EXPECT_EQ(events, (std::vector<std::string>{"begin", "changed", "return", "end"}));
  EXPECT_EQ(delegate->log.back(), "did-end");
}

TEST_F(TextFieldTest, SecureEntryAndPlaceholder) {
  field->setPlaceholder("Password");
  field->setSecureTextEntry(true);
  EXPECT_EQ(field->displayedText(), "");
  field->setText("p\xC3\xA4ss");
  EXPECT_EQ(field->displayedText(), "\u2022\u2022\u2022\u2022");
  EXPECT_EQ(field->text(), "p\xC3\xA4ss");
  EXPECT_EQ(field->selectedRange(), (TextRange{4, 0}));
}

TEST_F(TextFieldTest, KeyboardNotificationsFollowTheFirstResponder) {
  std::vector<std::string> names;
  Rect endFrame;
  double duration = 0;
  auto token = NotificationCenter::defaultCenter().addObserver("", [&](const Notification& n) {
    if (n.name().rfind("UIKeyboard", 0) != 0) return;
    names.push_back(n.name());
    endFrame = std::any_cast<Rect>(n.userInfo().at(kKeyboardFrameEndUserInfoKey));
    duration = std::any_cast<double>(n.userInfo().at(kKeyboardAnimationDurationUserInfoKey));
  });
  auto other = View::make<TextField>({10, 50, 200, 30});
  window->addSubview(other);

  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_EQ(endFrame, (Rect{{0, 568 - 216}, Size{320, 216}}));
  EXPECT_DOUBLE_EQ(duration, 0.25);
  // Focus passing between fields keeps the keyboard up.
  ASSERT_TRUE(other->becomeFirstResponder());
  EXPECT_FALSE(field->isEditing());
  EXPECT_TRUE(Keyboard::isShown());
  ASSERT_TRUE(other->resignFirstResponder());
  EXPECT_EQ(endFrame, (Rect{{0, 568}, Size{320, 216}}));
  EXPECT_EQ(names, (std::vector<std::string>{
                       kKeyboardWillShowNotification, kKeyboardWillChangeFrameNotification,
                       kKeyboardDidShowNotification, kKeyboardWillHideNotification,
                       kKeyboardWillChangeFrameNotification, kKeyboardDidHideNotification}));
  EXPECT_FALSE(Keyboard::isShown());
}

}  // namespace
}  // namespace platform
