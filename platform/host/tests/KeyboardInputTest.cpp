#include "platform/host/KeyboardInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/FakeTextEngine.h"
#include "platform/ui/KeyPress.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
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

// The editing keys on a field holding "ab" + U+1F600 (a surrogate pair) + "cd", caret at 2.
TEST_F(KeyboardInputTest, ArrowsAndHomeEndMoveAndShiftExtendsFromAFixedEnd) {
  using C = EditingCommand;
  struct Key {
    C command;
    bool shift;
  };
  struct Case {
    const char* name;
    std::vector<Key> keys;
    TextRange selected;
  };
  const std::vector<Case> cases = {
      {"right steps over a pair", {{C::Right, false}}, {4, 0}},
      {"left", {{C::Left, false}, {C::Left, false}, {C::Left, false}}, {0, 0}},
      {"shift-right twice", {{C::Right, true}, {C::Right, true}}, {2, 3}},
      {"shift-left then shift-right shrinks back", {{C::Left, true}, {C::Right, true}}, {2, 0}},
      {"shift-left passes the anchor",
       {{C::Right, true}, {C::Left, true}, {C::Left, true}},
       {1, 1}},
      {"shift-end then shift-home", {{C::LineEnd, true}, {C::LineStart, true}}, {0, 2}},
      {"an arrow collapses a selection to its side",
       {{C::LineEnd, true}, {C::Left, false}},
       {2, 0}},
      {"down on one line goes to the end", {{C::Down, false}}, {6, 0}},
      {"shift-up selects to the start", {{C::Up, true}}, {0, 2}},
      {"select all", {{C::SelectAll, false}}, {0, 6}},
      {"document ends", {{C::DocumentEnd, false}, {C::DocumentStart, true}}, {0, 6}},
  };
  ASSERT_TRUE(field->becomeFirstResponder());
  for (const auto& c : cases) {
    field->setText(
        "ab\xF0\x9F\x98\x80"
        "cd");
    field->setSelectedRange({2, 0});
    for (const auto& key : c.keys) EXPECT_TRUE(keyboard.edit(key.command, key.shift)) << c.name;
    EXPECT_EQ(field->selectedRange(), c.selected) << c.name;
  }

  // A tap (or any other change) between two shift presses starts a new selection there.
  field->setSelectedRange({1, 0});
  keyboard.edit(C::Right, true);
  field->setSelectedRange({4, 0});
  keyboard.edit(C::Left, true);
  EXPECT_EQ(field->selectedRange(), (TextRange{2, 2}));
}

// A text input of its own (a code entry's, say) that notes what it is given.
class TypedText : public View, public TextInput {
 public:
  bool canBecomeFirstResponder() const override { return true; }
  bool hasText() const override { return !inserted.empty(); }
  void insertText(std::string_view text) override { inserted.emplace_back(text); }
  void deleteBackward() override {}
  std::vector<std::string> inserted;
};

TEST_F(KeyboardInputTest, CopyCutAndPasteGoThroughThePasteboardAndTheField) {
  Pasteboard::setGeneralBackend(nullptr);
  const auto pasteboard = Pasteboard::general();
  EXPECT_FALSE(keyboard.edit(EditingCommand::Copy)) << "no first responder";
  ASSERT_TRUE(field->becomeFirstResponder());
  keyboard.insertText("hello world");
  field->setSelectedRange({6, 5});
  keyboard.edit(EditingCommand::Copy);
  EXPECT_EQ(pasteboard->string(), "world");
  EXPECT_EQ(field->text(), "hello world");

  keyboard.edit(EditingCommand::SelectAll);
  keyboard.edit(EditingCommand::Cut);
  EXPECT_EQ(pasteboard->string(), "hello world");
  EXPECT_EQ(field->text(), "");
  keyboard.edit(EditingCommand::Paste);
  keyboard.edit(EditingCommand::Paste);
  EXPECT_EQ(field->text(), "hello worldhello world");
  EXPECT_EQ(returns, 0);

  // A collapsed selection copies nothing; a password is never copied or cut.
  const auto changes = pasteboard->changeCount();
  keyboard.edit(EditingCommand::Copy);
  field->setSecureTextEntry(true);
  keyboard.edit(EditingCommand::SelectAll);
  keyboard.edit(EditingCommand::Copy);
  keyboard.edit(EditingCommand::Cut);
  EXPECT_EQ(pasteboard->changeCount(), changes);
  EXPECT_EQ(field->text(), "hello worldhello world");

  // A password copied with its line break pastes into the field as the password alone.
  field->setText("");
  pasteboard->setString("open sesame\n");
  keyboard.edit(EditingCommand::Paste);
  EXPECT_EQ(field->text(), "open sesame");
  EXPECT_EQ(returns, 0);

  // A pasted line break is text, not the return key: a field drops it and keeps its selection.
  pasteboard->setString("\n");
  field->setSelectedRange({5, 6});
  keyboard.edit(EditingCommand::Paste);
  EXPECT_EQ(field->text(), "open sesame");
  EXPECT_EQ(field->selectedRange(), (TextRange{5, 6}));
  EXPECT_EQ(returns, 0);
  // A text view takes it at the caret.
  ASSERT_TRUE(textView->becomeFirstResponder());
  textView->setText("ab");
  textView->setSelectedRange({1, 0});
  keyboard.edit(EditingCommand::Paste);
  EXPECT_EQ(textView->text(), "a\nb");
  EXPECT_EQ(textView->selectedRange(), (TextRange{2, 0}));
  pasteboard->setString("one\ntwo");
  keyboard.edit(EditingCommand::Paste);
  EXPECT_EQ(textView->text(), "a\none\ntwob");

  // An input that cannot tell a paste from typing takes a lone pasted line break for nothing,
  // not for the return key.
  const auto typed = View::make<TypedText>({{10, 160}, {200, 30}});
  window->addSubview(typed);
  ASSERT_TRUE(typed->becomeFirstResponder());
  keyboard.edit(EditingCommand::Paste);
  pasteboard->setString("\n");
  keyboard.edit(EditingCommand::Paste);
  EXPECT_EQ(typed->inserted, std::vector<std::string>{"one\ntwo"});
  Pasteboard::setGeneralBackend(nullptr);
}

// A clipboard whose owner answers only when the test says so.
class LaterPasteboard : public PasteboardBackend {
 public:
  std::optional<std::string> string() const override { return std::nullopt; }
  void requestString(StringAnswer answer) override { waiting.push_back(std::move(answer)); }
  void setString(const std::string&) override {}
  std::int64_t changeCount() const override { return 0; }
  // Answers the oldest paste; nothing stands for one that timed out.
  void answer(const std::optional<std::string>& text) {
    ASSERT_FALSE(waiting.empty());
    const auto next = std::move(waiting.front());
    waiting.erase(waiting.begin());
    next(text);
  }
  std::vector<StringAnswer> waiting;
};

class KeyboardInputPasteTest : public KeyboardInputTest {
 protected:
  KeyboardInputPasteTest() { Pasteboard::setGeneralBackend(later); }
  ~KeyboardInputPasteTest() override { Pasteboard::setGeneralBackend(nullptr); }
  std::shared_ptr<LaterPasteboard> later = std::make_shared<LaterPasteboard>();
};

// Keys pressed while a paste waits for the clipboard's owner land after it, in the order pressed:
// typing, return (which would send a form), Tab to the next field, and a second paste that again
// holds the keys behind it. A paste that gets no answer in time releases them as well.
TEST_F(KeyboardInputPasteTest, KeysPressedWhileAPasteWaitsFollowIt) {
  ASSERT_TRUE(field->becomeFirstResponder());
  keyboard.insertText("a");
  keyboard.edit(EditingCommand::Paste);
  EXPECT_TRUE(keyboard.insertText("x"));
  keyboard.deleteBackward();
  keyboard.insertText("y");
  EXPECT_TRUE(keyboard.pressReturn());
  EXPECT_EQ(field->text(), "a");
  EXPECT_EQ(returns, 0);
  later->answer("Pasted");
  EXPECT_EQ(field->text(), "aPastedy");
  EXPECT_EQ(returns, 1);

  keyboard.edit(EditingCommand::Paste);
  keyboard.insertText("1");
  keyboard.moveToNextField(true);
  keyboard.insertText("2");
  keyboard.edit(EditingCommand::Paste);
  keyboard.insertText("3");
  later->answer(std::nullopt);
  EXPECT_EQ(field->text(), "aPastedy1");
  EXPECT_EQ(textView->text(), "2");
  ASSERT_EQ(later->waiting.size(), 1u);
  later->answer("P");
  EXPECT_EQ(textView->text(), "2P3");
  keyboard.insertText("4");
  EXPECT_EQ(textView->text(), "2P34");
}

// Keys held for a field the user leaves before the paste lands (a tap on another field) never
// reach it; those typed in the new field land there after the paste. Keys held by a keyboard that
// has gone (the window closed, the app started anew) go with it.
TEST_F(KeyboardInputPasteTest, HeldKeysGoWithTheFieldLeftAndWithTheKeyboard) {
  ASSERT_TRUE(field->becomeFirstResponder());
  keyboard.edit(EditingCommand::Paste);
  keyboard.insertText("x");
  ASSERT_TRUE(textView->becomeFirstResponder());
  keyboard.insertText("y");
  later->answer("Pasted");
  EXPECT_EQ(field->text(), "Pasted");
  EXPECT_EQ(textView->text(), "y");

  keyboard.edit(EditingCommand::Paste);
  keyboard.insertText("z");
  ASSERT_TRUE(field->becomeFirstResponder());
  later->answer("Q");
  EXPECT_EQ(textView->text(), "yQ");
  EXPECT_EQ(field->text(), "Pasted");

  {
    KeyboardInput gone{screen};
    gone.edit(EditingCommand::Paste);
    gone.insertText("w");
  }
  later->answer("R");
  EXPECT_EQ(field->text(), "Pasted");
  keyboard.insertText("v");
  EXPECT_EQ(field->text(), "Pastedv");
}

// Up, down, home and end follow the wrapped lines of a text view: 10 characters a line.
TEST_F(KeyboardInputTest, LineKeysFollowTheLinesOfATextView) {
  textView->setFrame({{10, 50}, {70, 100}});
  ASSERT_TRUE(textView->becomeFirstResponder());
  textView->setText("aaaa bbbb cccc dddd\nee");
  struct Case {
    std::int32_t from;
    EditingCommand command;
    std::int32_t to;
  };
  const std::vector<Case> cases = {
      {14, EditingCommand::Up, 4},       {2, EditingCommand::Down, 12},
      {2, EditingCommand::Up, 0},        {21, EditingCommand::Down, 22},
      {2, EditingCommand::LineEnd, 9},   {14, EditingCommand::LineStart, 10},
      {12, EditingCommand::LineEnd, 19}, {21, EditingCommand::LineStart, 20},
      {21, EditingCommand::LineEnd, 22}, {17, EditingCommand::Down, 22},
  };
  for (const auto& c : cases) {
    textView->setSelectedRange({c.from, 0});
    keyboard.edit(c.command);
    EXPECT_EQ(textView->selectedRange(), (TextRange{c.to, 0}))
        << c.from << " command " << static_cast<int>(c.command);
  }
}

// Keys no field takes, noted by a responder of either kind (a view, a controller).
template <class Base>
class KeyNoting : public Base, public KeyResponder {
 public:
  bool pressKey(Key key) override {
    keys.push_back(key);
    return true;
  }
  std::vector<Key> keys;
};
using KeyView = KeyNoting<View>;
using KeyController = KeyNoting<ViewController>;

TEST_F(KeyboardInputTest, ReturnNoFieldTakesAndEscapeGoToTheWindowOnTopAndNoFurther) {
  const auto holder = View::make<KeyView>({{0, 200}, {300, 100}});
  window->addSubview(holder);
  holder->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  // Return is the field's; Escape goes along the chain from it.
  EXPECT_TRUE(keyboard.pressReturn());
  EXPECT_TRUE(keyboard.pressEscape());
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(holder->keys, std::vector<Key>{Key::Escape});

  // A window above that takes touches over the screen (a dialog's) takes both keys.
  auto above = Window::make(screen);
  above->setWindowLevel(Window::kLevelAlert);
  const auto controller = std::make_shared<KeyController>();
  above->setRootViewController(controller);
  above->setHidden(false);
  EXPECT_TRUE(keyboard.pressReturn());
  EXPECT_TRUE(keyboard.pressEscape());
  EXPECT_EQ(controller->keys, (std::vector<Key>{Key::Return, Key::Escape}));
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(holder->keys, std::vector<Key>{Key::Escape});

  // Gone, the keys are the field's again.
  above->setHidden(true);
  EXPECT_TRUE(keyboard.pressReturn());
  EXPECT_EQ(returns, 2);
  EXPECT_EQ(controller->keys.size(), 2u);
}

// Keys held behind a paste for a field that no longer has the keys when it lands (its screen
// replaced and freed, or an alert over it) are dropped: Return never runs the alert's default
// action unseen. Keys pressed once the alert shows are its own, and follow the paste.
TEST_F(KeyboardInputPasteTest, KeysHeldForAFieldGoneNeverReachAnAlert) {
  for (const bool freed : {true, false}) {
    SCOPED_TRACE(freed ? "field freed" : "field under the alert");
    auto form = View::make<TextField>({{10, 200}, {200, 30}});
    window->addSubview(form);
    ASSERT_TRUE(form->becomeFirstResponder());
    keyboard.edit(EditingCommand::Paste);
    keyboard.pressReturn();
    keyboard.insertText("x");
    if (freed) {
      form->removeFromSuperview();
      form.reset();
    }
    auto alert = Window::make(screen);
    alert->setWindowLevel(Window::kLevelAlert);
    const auto controller = std::make_shared<KeyController>();
    alert->setRootViewController(controller);
    alert->setHidden(false);
    keyboard.pressEscape();
    EXPECT_TRUE(controller->keys.empty());

    later->answer("Pasted");
    EXPECT_EQ(controller->keys, std::vector<Key>{Key::Escape});
    if (form) {
      EXPECT_EQ(form->text(), "Pasted");
    }
    alert->setHidden(true);
  }
}

}  // namespace
}  // namespace platform
