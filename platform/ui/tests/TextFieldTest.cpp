/*
 * Exercises a text field that sits in a window, driving it the way a keyboard or a finger would
 * and checking text, selection, events and drawn pixels. The base fixture wires the field to a
 * recording delegate whose answers the tests flip between calls, so one test can see the same
 * action refused and then accepted. The derived fixture fixes the font and the text engine so that
 * taps and widths can be worked out in points. Steps within a test build on each other: text,
 * focus and logs carry over from one assertion to the next.
 */
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/text/FakeTextEngine.h"
#include "platform/text/TextEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// Answers the field's questions from public flags that a test sets just before the action. The log
// takes character changes and the end of editing; the begin, return and clear questions leave no
// trace in it.
class VetoingDelegate : public TextFieldDelegate {
 public:
  std::optional<bool> textFieldShouldBeginEditing(TextField&) override { return allowBegin; }
  std::optional<bool> textFieldShouldEndEditing(TextField&) override { return allowEnd; }
  void textFieldDidEndEditing(TextField&) override { log.emplace_back("did-end"); }
  std::optional<bool> textFieldShouldChangeCharacters(TextField& field, TextRange range,
                                                      std::string_view replacement) override {
    // Logged before any decision, so refused changes are recorded as well as accepted ones.
    log.push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length) +
                  " '" + std::string(replacement) + "'");
    // No digits, and at most 7 bytes (the range is all ASCII in this test).
    if (replacement.find_first_of("0123456789") != std::string_view::npos) return false;
    // Size after the edit: current bytes, less those replaced, plus those inserted. With "abc",
    // inserting "defg" gives 3 - 0 + 4 = 7 and passes; a further "h" would give 8 and is refused.
    // The four-byte emoji after "aXf" also lands exactly on 7.
    return field.text().size() - static_cast<std::size_t>(range.length) + replacement.size() <= 7;
  }
  std::optional<bool> textFieldShouldReturn(TextField&) override { return allowReturn; }
  std::optional<bool> textFieldShouldClear(TextField&) override { return allowClear; }

  bool allowClear = true;
  bool allowBegin = true;
  bool allowEnd = true;
  bool allowReturn = true;
  std::vector<std::string> log;
};

// The member initialisers run before the constructor body, so the window, field and delegate all
// exist when they are joined. The fixture holds its own reference to each for the whole test.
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
  // Counted in UTF-16 units, not bytes: after "aXf" and an emoji the caret is at 5 although the
  // text is 7 bytes long.
  std::int32_t expectedCaret;
};

TEST_F(TextFieldTest, EditingSequenceWithVetoes) {
  ASSERT_TRUE(field->becomeFirstResponder());
  // Each step starts from the text and selection the previous one left, so a step cannot be moved
  // or removed without recomputing those after it.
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
      // The pair is location and length, not start and end: "[1,4]" on "abcdef" selects "bcde",
      // which is why typing X then leaves "aXf". std::stoi stops at the first character that is
      // not a digit, so the comma and the closing bracket need no trimming.
      const auto comma = step.input.find(',');
      field->setSelectedRange(
          {std::stoi(step.input.substr(1)), std::stoi(step.input.substr(comma + 1))});
    } else {
      field->insertText(step.input);
    }
    EXPECT_EQ(field->text(), step.expectedText) << step.input;
    // Selection steps are left out because their range may have a length, while the table holds
    // just a caret position.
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
  // A refused begin must also send no event; the single "begin" in the final list proves it.
  EXPECT_FALSE(field->becomeFirstResponder());
  EXPECT_FALSE(field->isEditing());
  delegate->allowBegin = true;
  ASSERT_TRUE(field->becomeFirstResponder());
  field->insertText("a");
  delegate->allowReturn = false;
  // The delegate refuses this return, so it adds no event. The next one is accepted and adds the
  // one "return". Neither puts a newline in the text, and neither ends the editing.
  field->insertText("\n");
  delegate->allowReturn = true;
  field->insertText("\n");
  EXPECT_EQ(field->text(), "a");

  delegate->allowEnd = false;
  // A refused resign leaves the focus where it was and sends no "end"; the accepted one below
  // supplies the only "end" in the list.
  EXPECT_FALSE(field->resignFirstResponder());
  EXPECT_TRUE(field->isFirstResponder());
  delegate->allowEnd = true;
  EXPECT_TRUE(field->resignFirstResponder());
  EXPECT_EQ(events, (std::vector<std::string>{"begin", "changed", "return", "end"}));
  EXPECT_EQ(delegate->log.back(), "did-end");
}

// A field that leaves the window while it is edited ends its editing: its delegate hears it,
// so what was typed is not lost (a screen pushed over a form takes the form off the window).
TEST_F(TextFieldTest, LeavingTheWindowEndsTheEditing) {
  const auto form = View::make({0, 0, 300, 100});
  window->addSubview(form);
  form->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  field->insertText("Cellar");
  // Typing has logged a change, so the log is emptied to leave just what the removal causes.
  delegate->log.clear();
  // The form is removed, not the field itself, so the field has to notice that an ancestor left
  // the window.
  form->removeFromSuperview();
  EXPECT_EQ(delegate->log, std::vector<std::string>{"did-end"});
  EXPECT_FALSE(field->isEditing());
  // Coming back to the window does not give the focus back.
  window->addSubview(form);
  EXPECT_FALSE(field->isFirstResponder());

  // Moving within the window keeps it; moving to another window ends it.
  ASSERT_TRUE(field->becomeFirstResponder());
  // The log is not cleared again before the second move, so the single "did-end" found at the end
  // also shows that the move within the window logged nothing.
  delegate->log.clear();
  window->addSubview(field);
  EXPECT_TRUE(field->isFirstResponder());
  const auto other = Window::make();
  other->addSubview(field);
  EXPECT_EQ(delegate->log, std::vector<std::string>{"did-end"});
  EXPECT_FALSE(field->isEditing());
}

TEST_F(TextFieldTest, SecureEntryAndPlaceholder) {
  field->setPlaceholder("Password");
  field->setSecureTextEntry(true);
  // With no text the displayed text is empty; the placeholder is not reported through it.
  EXPECT_EQ(field->displayedText(), "");
  // Five bytes but four characters, since the a-umlaut takes two bytes. Hence four bullets, and a
  // caret at 4 after the text is set.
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
    // A prefix test: rfind with position 0 can match only at the start of the name. Other
    // notifications are skipped before their user info is read.
    if (n.name().rfind("UIKeyboard", 0) != 0) return;
    names.push_back(n.name());
    // A missing key makes at() throw, and a value of another type makes any_cast throw, so each
    // keyboard notification has to carry both a Rect and a double under these keys.
    endFrame = std::any_cast<Rect>(n.userInfo().at(kKeyboardFrameEndUserInfoKey));
    duration = std::any_cast<double>(n.userInfo().at(kKeyboardAnimationDurationUserInfoKey));
  });
  auto other = View::make<TextField>({10, 50, 200, 30});
  window->addSubview(other);

  ASSERT_TRUE(field->becomeFirstResponder());
  // The shown keyboard is 216 points high and ends at the bottom of a 568-point screen, so its top
  // is at 352. The variable holds the frame from the latest notification.
  EXPECT_EQ(endFrame, (Rect{{0, 568 - 216}, Size{320, 216}}));
  EXPECT_DOUBLE_EQ(duration, 0.25);
  // Focus passing between fields keeps the keyboard up.
  ASSERT_TRUE(other->becomeFirstResponder());
  EXPECT_FALSE(field->isEditing());
  EXPECT_TRUE(Keyboard::isShown());
  ASSERT_TRUE(other->resignFirstResponder());
  // Hidden means moved down by its own height: same size, with its top at the screen's bottom
  // edge.
  EXPECT_EQ(endFrame, (Rect{{0, 568}, Size{320, 216}}));
  // Three notifications for showing and three for hiding. Passing the focus from one field to the
  // other must add none between them.
  EXPECT_EQ(names, (std::vector<std::string>{
                       kKeyboardWillShowNotification, kKeyboardWillChangeFrameNotification,
                       kKeyboardDidShowNotification, kKeyboardWillHideNotification,
                       kKeyboardWillChangeFrameNotification, kKeyboardDidHideNotification}));
  EXPECT_FALSE(Keyboard::isShown());
}

// A desktop's keyboard is the computer's own: screens are still told of it, with frames of no
// height at the screen's bottom, so that none makes room for it.
TEST_F(TextFieldTest, AKeyboardThatCoversNothingIsAnnouncedWithoutHeight) {
  // The setting is static and outlives the test, so a destructor restores it, even when a failed
  // ASSERT returns early.
  struct CoversNothing {
    CoversNothing() { Keyboard::setCoversScreen(false); }
    ~CoversNothing() { Keyboard::setCoversScreen(true); }
  } desktop;
  std::vector<std::string> names;
  std::vector<Rect> frames;
  auto token = NotificationCenter::defaultCenter().addObserver("", [&](const Notification& n) {
    if (n.name().rfind("UIKeyboard", 0) != 0) return;
    names.push_back(n.name());
    frames.push_back(std::any_cast<Rect>(n.userInfo().at(kKeyboardFrameBeginUserInfoKey)));
    frames.push_back(std::any_cast<Rect>(n.userInfo().at(kKeyboardFrameEndUserInfoKey)));
  });

  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_TRUE(Keyboard::isShown());
  ASSERT_TRUE(field->resignFirstResponder());
  // Each of the six notifications adds its begin and its end frame, and the loop below expects all
  // of them to have no height.
  EXPECT_EQ(names.size(), 6u);
  for (const Rect& frame : frames) EXPECT_EQ(frame, (Rect{{0, 568}, Size{320, 0}}));
  EXPECT_FALSE(Keyboard::isShown());
}

class TextFieldGeometryTest : public TextFieldTest {
 protected:
  // The base fixture has made the field by now, and the clock and engine members are initialised
  // before this body, so the font is set with the fake engine already in place.
  TextFieldGeometryTest() { field->setFont(Font::systemFont(10)); }  // 5 points an advance

  // Takes a point in the field's coordinates and sends a touch down and up at the matching window
  // point: {50, 15} becomes {60, 25} for a field at {10, 10}. Layout runs first so the touch meets
  // up-to-date subview frames.
  void tapAt(Point inField) {
    field->layoutIfNeeded();
    const Point p = field->convertPointToView(inField, nullptr);
    window->sendTouch(1, TouchPhase::Began, p);
    window->sendTouch(1, TouchPhase::Ended, p);
  }
  // Looks for a visible Button among the direct subviews. This identifies the clear button only
  // while tests add no other Button to the field; the side views used here are plain views.
  bool clearButtonShown() {
    field->layoutIfNeeded();
    return std::any_of(field->subviews().begin(), field->subviews().end(), [](const auto& view) {
      return std::dynamic_pointer_cast<Button>(view) && !view->isHidden();
    });
  }
  void tapClearButton() {
    const Rect r = field->clearButtonRectForBounds(field->bounds());
    tapAt({r.midX(), r.midY()});
  }

  ScopedManualClock clock;
  ScopedTextEngine engine{std::make_shared<FakeTextEngine>()};
};

TEST_F(TextFieldGeometryTest, ClearButtonShowsByModeOnlyWithText) {
  struct Case {
    TextFieldViewMode mode;
    bool editing;
    bool shown;
  };
  const std::vector<Case> cases = {
      {TextFieldViewMode::Never, true, false},
      {TextFieldViewMode::WhileEditing, true, true},
      {TextFieldViewMode::WhileEditing, false, false},
      {TextFieldViewMode::UnlessEditing, true, false},
      {TextFieldViewMode::UnlessEditing, false, true},
      {TextFieldViewMode::Always, false, true},
  };
  for (const auto& test : cases) {
    field->setClearButtonMode(test.mode);
    field->setText("abc");
    // Neighbouring cases can ask for the state the field is already in, as the last two do, so
    // becoming or resigning must also return true when nothing changes.
    ASSERT_EQ(test.editing ? field->becomeFirstResponder() : field->resignFirstResponder(), true);
    EXPECT_EQ(clearButtonShown(), test.shown) << static_cast<int>(test.mode) << test.editing;
    // The text makes room for the button.
    const Rect area = test.editing ? field->editingRectForBounds(field->bounds())
                                   : field->textRectForBounds(field->bounds());
    // The field is 200 points wide, so an area ending short of 200 means that room was kept for
    // the button.
    EXPECT_EQ(area.maxX() < 200, test.shown);
    field->setText("");
    EXPECT_FALSE(clearButtonShown()) << "nothing to clear";
  }
}

TEST_F(TextFieldGeometryTest, EditingWithTheClearButtonAndClearsOnBegin) {
  std::vector<std::string> events;
  field->addHandler([&](Control&) { events.emplace_back("changed"); }, ControlEventEditingChanged);
  field->setClearButtonMode(TextFieldViewMode::WhileEditing);

  tapAt({50, 15});
  ASSERT_TRUE(field->isEditing());
  EXPECT_FALSE(clearButtonShown());
  field->insertText("ab");
  EXPECT_TRUE(clearButtonShown());
  delegate->allowClear = false;
  // The refused tap must leave the text alone and send no "changed".
  tapClearButton();
  EXPECT_EQ(field->text(), "ab") << "the delegate keeps the text";
  delegate->allowClear = true;
  tapClearButton();
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(field->selectedRange(), (TextRange{0, 0}));
  EXPECT_FALSE(clearButtonShown());
  EXPECT_TRUE(field->isEditing()) << "clearing keeps editing";
  field->insertText("c");
  ASSERT_TRUE(field->resignFirstResponder());
  EXPECT_FALSE(clearButtonShown());
  // One event each for inserting "ab", the accepted clear and inserting "c". A string inserted in
  // one call counts once, however long it is.
  EXPECT_EQ(events, (std::vector<std::string>{"changed", "changed", "changed"}));

  // Clears on begin, unless the delegate says no.
  field->setClearsOnBeginEditing(true);
  delegate->allowClear = false;
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_EQ(field->text(), "c");
  ASSERT_TRUE(field->resignFirstResponder());
  delegate->allowClear = true;
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_EQ(field->text(), "");
  // Clearing on begin counts as a change too and sends the fourth event; the refused attempt sent
  // none.
  EXPECT_EQ(events.size(), 4u);
}

TEST_F(TextFieldGeometryTest, TapPlacesTheCaretAtTheNearestBoundary) {
  field->setText("hello\xF0\x9F\x98\x80");  // an emoji of two units at 5..7
  auto left = View::make({0, 0, 20, 20});
  field->setLeftView(left);
  field->setLeftViewMode(TextFieldViewMode::Always);
  // Tracing the cases: x = 27 is 7 points into the text, nearest the boundary at 5, so caret 1; x
  // = 33 is 13 points in, nearest 15, so caret 3. No case gives 6, which would split the emoji's
  // surrogate pair, and a tap far past the end gives 7.
  struct Case {
    float x;
    std::int32_t caret;
  };
  // Text starts after the 20-point left view; boundaries every 5 points.
  const std::vector<Case> cases = {{22, 0}, {27, 1}, {33, 3}, {47, 5}, {53, 7}, {150, 7}};
  for (const auto& test : cases) {
    tapAt({test.x, 15});
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(field->selectedRange(), (TextRange{test.caret, 0})) << test.x;
  }
  // Secure entry measures the bullets, one per character.
  field->setSecureTextEntry(true);
  // 11 points into the text, nearest the boundary at 10, so the caret lands after the second
  // bullet.
  tapAt({31, 15});
  EXPECT_EQ(field->selectedRange(), (TextRange{2, 0}));
}

TEST_F(TextFieldGeometryTest, SideViewsFollowTheirModes) {
  auto left = View::make({0, 0, 20, 10});
  auto right = View::make({0, 0, 30, 10});
  field->setLeftView(left);
  field->setRightView(right);
  field->setLeftViewMode(TextFieldViewMode::UnlessEditing);
  field->setRightViewMode(TextFieldViewMode::WhileEditing);
  field->setBorderStyle(TextBorderStyle::RoundedRect);
  field->layoutIfNeeded();
  EXPECT_FALSE(left->isHidden());
  EXPECT_TRUE(right->isHidden());
  // Centred vertically: (30 - 10) / 2 = 10.
  EXPECT_EQ(left->frame(), (Rect{0, 10, 20, 10}));
  EXPECT_EQ(field->textRectForBounds(field->bounds()), (Rect{20, 0, 173, 30}));

  ASSERT_TRUE(field->becomeFirstResponder());
  field->layoutIfNeeded();
  EXPECT_TRUE(left->isHidden());
  EXPECT_FALSE(right->isHidden());
  // Placed against the right edge: 200 - 30 = 170.
  EXPECT_EQ(right->frame(), (Rect{170, 10, 30, 10}));
  // The sides have swapped: the border inset of 7 applies on the left, now without a view, and the
  // text ends where the right view starts, 170 - 7 = 163. Before editing it was 20 on the left and
  // 7 on the right, giving 173. A visible side view replaces the inset instead of adding to it.
  EXPECT_EQ(field->editingRectForBounds(field->bounds()), (Rect{7, 0, 163, 30}));
}

// A field made wider or narrower (a turned screen) draws its text anew, not its old picture
// stretched to the new width; its clear button moves to the new right end.
TEST_F(TextFieldGeometryTest, AResizedFieldKeepsItsTextsSizeAndItsClearButton) {
  field->setClearButtonMode(TextFieldViewMode::WhileEditing);
  field->setText("open sesame");
  field->setBackgroundColor(Color::white(1));
  Compositor compositor(Screen::main());
  // The width in pixels of what the text draws (black), and whether the clear button shows.
  const auto drawn = [&] {
    compositor.renderFrame();
    const auto image = compositor.image(field->convertRectToView(field->bounds(), nullptr));
    // Start values that any dark pixel replaces. If nothing is drawn, the width comes out as minus
    // the image width and cannot match the expected value.
    int left = image->pixelWidth();
    int right = -1;
    for (int y = 0; y < image->pixelHeight(); ++y) {
      for (int x = 0; x < image->pixelWidth(); ++x) {
        const auto pixel = image->pixelAt(x, y);
        // The field's background is white, so opaque, nearly black pixels belong to what is drawn
        // on it; lighter edge pixels are not counted.
        if (pixel.alpha == 255 && pixel.red < 64 && pixel.green < 64 && pixel.blue < 64) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    return std::pair{right - left + 1, clearButtonShown()};
  };
  for (const bool editing : {false, true}) {
    ASSERT_TRUE(editing ? field->becomeFirstResponder() : field->resignFirstResponder());
    // The inner loop leaves the field 150 wide, so the second pass has to start again from 200.
    field->setFrame({10, 10, 200, 30});
    // The first box starts 0.5 points in and the last ends at 54.5, so 54 points are drawn, or 108
    // pixels at a scale of 2. All 11 characters count, so setText is not held to the delegate's
    // 7-byte limit.
    const auto before = drawn();
    // 11 glyphs of 5 points, the last box ending at 0.9 of its advance.
    EXPECT_EQ(before.first, static_cast<int>((10 * 5 + 4.5f - 0.5f) * Screen::main()->scale()));
    EXPECT_EQ(before.second, editing);
    for (const float width : {300.0f, 150.0f}) {
      // Once wider and once narrower than the start. The text needs about 55 points, so it fits at
      // 150 too, and the drawn width must stay the same.
      field->setFrame({10, 10, width, 30});
      EXPECT_EQ(drawn(), before) << "editing " << editing << ", " << width << " wide";
      // Runs after drawn(), which has rendered and laid out the field at the new width. Hidden
      // buttons are checked too, so the position must also be right when the field is not being
      // edited.
      for (const auto& view : field->subviews()) {
        if (std::dynamic_pointer_cast<Button>(view)) {
          EXPECT_EQ(view->frame().maxX(), width);
        }
      }
    }
  }
}

}  // namespace
}  // namespace platform
