/*
 * Drives the UI driver against real windows, controls and recognizers, on a manual clock and with
 * a fake text engine, so that timing and text widths are repeatable. Most tests share one fixture:
 * they act through the driver, then look at a log, a field's text or who has the keys. Several
 * also call keyTextInput and moveKeysToNextTextInput directly, to check that the keys follow the
 * same rules as touches about what is covered. A second fixture installs a main screen and a
 * shared application for the device events.
 */
#include "platform/uidriver/UiDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/text/FakeTextEngine.h"
#include "platform/text/TextEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// A phone screen with a button, a label, a text field and a pad that pans and long-presses:
//   button (20 40; 120 44), label (20 100; 200 20), field (20 140; 280 30),
//   pad (20 200; 280 200), a second window above the first that is hidden.
class UiDriverTest : public ::testing::Test {
 protected:
  // The order of the addSubview calls is the order of the view tree, which the dump, the class
  // search and the moves between fields all rely on.
  void SetUp() override {
    window->setBackgroundColor(Color::white(1));
    button->setTitle("Play", ControlStateNormal);
    button->setBackgroundColor(Color::rgba(0.2f, 0.4f, 0.9f));
    button->addHandler([this](Control&) { log.push_back("play"); }, ControlEventTouchUpInside);
    label->setText("Living Room");
    pad->setBackgroundColor(Color::rgba(0.9f, 0.6f, 0.1f));
    pan->addAction([this](GestureRecognizer& r) {
      // Only the end of a pan is logged, so one gesture leaves one entry however many moves it
      // has.
      if (r.state() == GestureRecognizerState::Ended) log.push_back("pan ended");
    });
    longPress->addAction([this](GestureRecognizer& r) {
      // A long press is logged when it is recognised, while the finger is still down.
      if (r.state() == GestureRecognizerState::Began) log.push_back("long press");
    });
    pad->addGestureRecognizer(pan);
    pad->addGestureRecognizer(longPress);
    window->addSubview(button);
    window->addSubview(label);
    window->addSubview(field);
    window->addSubview(pad);
    window->makeKeyAndVisible();
  }

  // Declared first, so the manual clock is in place before the screen, views and recognizers are
  // made and stays until they are gone.
  ScopedManualClock clock;
  ScopedTextEngine textEngine{std::make_shared<FakeTextEngine>()};
  std::shared_ptr<Screen> screen = std::make_shared<Screen>(PlatformProfile::phone());
  std::shared_ptr<Window> window = Window::make(screen);
  std::shared_ptr<Button> button = Button::make(ButtonType::Custom, {20, 40, 120, 44});
  std::shared_ptr<Label> label = View::make<Label>({20, 100, 200, 20});
  std::shared_ptr<TextField> field = View::make<TextField>({20, 140, 280, 30});
  std::shared_ptr<View> pad = View::make({20, 200, 280, 200});
  std::shared_ptr<PanGestureRecognizer> pan = std::make_shared<PanGestureRecognizer>();
  std::shared_ptr<LongPressGestureRecognizer> longPress =
      std::make_shared<LongPressGestureRecognizer>();
  // Given the fixture's screen explicitly, so these tests do not depend on a main screen.
  UiDriver driver{screen};
  std::vector<std::string> log;
};

TEST_F(UiDriverTest, TapsReachControlsThroughHitTesting) {
  driver.tap(*button);
  EXPECT_EQ(log, std::vector<std::string>{"play"});
  // The button covers x from 20 to 140 and y from 40 to 84. (200, 60) misses it and (139, 83) is
  // just inside, so only the second of these taps adds to the log.
  driver.tap({200, 60});  // beside the button
  driver.tap({139, 83});  // its last point
  EXPECT_EQ(log, (std::vector<std::string>{"play", "play"}));

  // A window above takes the touches where it has views.
  auto alert = Window::make(screen);
  alert->setWindowLevel(Window::kLevelAlert);
  // Covers y from 0 to 100 and so the whole button. The tap at the button's centre, (80, 62), now
  // lands on this view and the log stays at two entries.
  auto cover = View::make({0, 0, 320, 100});
  alert->addSubview(cover);
  alert->setHidden(false);
  screen->addWindow(alert);
  driver.tap(*button);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(UiDriverTest, PansFlicksAndLongPressesDriveRecognizersOnTheClock) {
  Point translation;
  float speed = 0;
  // Overwritten at each callback, so the values left after a gesture are those of its last one.
  pan->addAction([&](GestureRecognizer&) {
    translation = pan->translationInView(pad.get());
    speed = pan->velocityInView(pad.get()).x;
  });
  const double start = RunLoop::now();
  driver.pan({60, 300}, {140, 260}, 0.5);
  // The steps of the drag have to add up to the duration asked for; the margin only absorbs
  // floating-point rounding.
  EXPECT_NEAR(RunLoop::now() - start, 0.5, 1e-9);
  EXPECT_EQ(translation, (Point{80, -40}));
  const float slowSpeed = speed;
  EXPECT_GT(slowSpeed, 0);

  driver.flick({60, 300}, {140, 300});
  // The pan covers 80 points in 0.5 s, or 160 a second, and the flick the same distance in 0.1 s,
  // or 800 a second. That is five times as fast, so a bound of four leaves some slack.
  EXPECT_GT(speed, 4 * slowSpeed);

  driver.longPress(*pad, 0.3);  // shorter than the recognizer's minimum
  driver.longPress(*pad);
  // The two entries for pans come from the pan and the flick. The 0.3 s press adds nothing, and
  // neither press ends a pan, as the finger does not move.
  EXPECT_EQ(log, (std::vector<std::string>{"pan ended", "pan ended", "long press"}));
}

TEST_F(UiDriverTest, TypingGoesToTheFirstResponderKeyByKey) {
  // Nothing has been tapped yet, so no input has the keys.
  EXPECT_FALSE(driver.typeText("x"));
  std::vector<std::string> edits;
  field->addHandler([&](Control&) { edits.push_back(field->text()); }, ControlEventEditingChanged);
  field->addHandler([&](Control&) { edits.push_back("return"); }, ControlEventEditingDidEndOnExit);

  driver.tap(*field);
  ASSERT_EQ(driver.firstResponder(), field);
  // The two bytes of "é" arrive as one key: the edits go from "n" to "né" with no broken text
  // between them.
  EXPECT_TRUE(driver.typeText("né\n"));
  // Works after the return key, so the field still has the keys at this point, and it removes the
  // whole "é".
  EXPECT_TRUE(driver.deleteBackward());
  EXPECT_EQ(field->text(), "n");
  EXPECT_EQ(edits, (std::vector<std::string>{"n", "né", "return", "n"}));
}

// A view of its own that takes text, as a code entry would: it logs the keys it hears.
class KeyLogView : public View, public TextInput {
 public:
  bool canBecomeFirstResponder() const override { return true; }
  bool hasText() const override { return !keys.empty(); }
  // Makes a string of its own from each key, as the argument only views the caller's text.
  void insertText(std::string_view text) override { keys.emplace_back(text); }
  // Logged as a word in the same list, so the test can check the order of insertions and deletions
  // together.
  void deleteBackward() override { keys.emplace_back("delete"); }

  std::vector<std::string> keys;
};

TEST_F(UiDriverTest, TypingReachesAnyTextInputThatIsFirstResponder) {
  auto entry = View::make<KeyLogView>({20, 420, 280, 40});
  window->addSubview(entry);
  ASSERT_TRUE(entry->becomeFirstResponder());
  EXPECT_TRUE(driver.typeText("4\xC3\xA9\n"));
  EXPECT_TRUE(driver.deleteBackward(2));
  // Four bytes were typed but three keys arrive, then one entry for each of the two deletions.
  EXPECT_EQ(entry->keys, (std::vector<std::string>{"4", "\xC3\xA9", "\n", "delete", "delete"}));
  // The fixture's text field is in the same window but is not first responder, so it must stay
  // empty.
  EXPECT_EQ(field->text(), "");
}

// A window that lets touches through where it has no view of its own, as an overlay does.
class PassThroughWindow : public Window {
 public:
  using Window::Window;
  std::shared_ptr<View> hitTest(Point point) override {
    auto hit = Window::hitTest(point);
    // The base class answers the window itself when none of its subviews is hit. Null in its place
    // lets the driver's targetAt go on to the windows below.
    return hit.get() == this ? nullptr : hit;
  }
};

// Shows the window without making it key, so the tests can tell being on top from being the key
// window.
void showAbove(Screen& screen, const std::shared_ptr<Window>& window) {
  window->setWindowLevel(Window::kLevelAlert);
  window->setHidden(false);
  screen.addWindow(window);
}

TEST_F(UiDriverTest, AWindowAboveThatTakesTouchesOnTheFieldTakesItsKeys) {
  int returns = 0;
  field->addHandler([&](Control&) { ++returns; }, ControlEventEditingDidEndOnExit);
  driver.tap(*field);
  ASSERT_TRUE(driver.typeText("a"));

  // A dialog's window, never key, over the whole screen.
  const auto dialog = Window::make(screen);
  showAbove(*screen, dialog);
  // Neither the letter nor the return key may reach the covered field; the text and the count of
  // returns below confirm both.
  EXPECT_FALSE(driver.typeText("b\n"));
  EXPECT_FALSE(driver.deleteBackward());
  EXPECT_EQ(field->text(), "a");
  EXPECT_EQ(returns, 0);
  EXPECT_EQ(keyTextInput(*screen), nullptr);

  // A field of the dialog's own has the keys.
  const auto own = View::make<TextField>({20, 300, 280, 30});
  dialog->addSubview(own);
  ASSERT_TRUE(own->becomeFirstResponder());
  EXPECT_TRUE(driver.typeText("c"));
  EXPECT_EQ(own->text(), "c");

  // Hiding the dialog is enough to give the keys back: the field is not tapped again before the
  // next typing.
  dialog->setHidden(true);
  EXPECT_TRUE(driver.typeText("d\n"));
  // The "b" typed under the dialog was dropped, not kept for later.
  EXPECT_EQ(field->text(), "ad");
  EXPECT_EQ(own->text(), "c");
  EXPECT_EQ(returns, 1);
}

// A page presented over the screen, as a full-screen controller is, takes the keys from the
// field behind it, during its animation as after; once it goes, the field has them again.
TEST_F(UiDriverTest, APagePresentedOverTheFieldKeepsTheKeysFromItUntilItGoes) {
  // Uses a field inside a root controller's view, because the page is presented from that
  // controller.
  const auto root = std::make_shared<ViewController>();
  window->setRootViewController(root);
  const auto behind = View::make<TextField>({20, 140, 280, 30});
  root->view()->addSubview(behind);
  int returns = 0;
  behind->addHandler([&](Control&) { ++returns; }, ControlEventEditingDidEndOnExit);
  ASSERT_TRUE(behind->becomeFirstResponder());
  ASSERT_TRUE(driver.typeText("a"));

  const auto page = std::make_shared<ViewController>();
  root->presentViewController(page, true);
  // Stops 0.1 s into the presentation, while it is still moving. The further second below takes it
  // past the end.
  RunLoop::main().runFor(0.1);
  EXPECT_FALSE(driver.typeText("b\n"));
  RunLoop::main().runFor(1);
  EXPECT_FALSE(driver.typeText("c\n"));
  EXPECT_FALSE(driver.deleteBackward());
  // Moving the keys must not find the covered field either, just as typing does not.
  EXPECT_FALSE(moveKeysToNextTextInput(*screen, true));
  EXPECT_EQ(behind->text(), "a");
  EXPECT_EQ(returns, 0);

  // A field of the page's own has them.
  const auto own = View::make<TextField>({20, 300, 280, 30});
  page->view()->addSubview(own);
  ASSERT_TRUE(own->becomeFirstResponder());
  EXPECT_TRUE(driver.typeText("d"));
  EXPECT_EQ(own->text(), "d");

  page->dismissViewController(false);
  RunLoop::main().runFor(1);
  // The field is asked to become first responder again before it is typed into; the test does not
  // expect that to happen by itself.
  ASSERT_TRUE(behind->becomeFirstResponder());
  EXPECT_TRUE(driver.typeText("e\n"));
  // Only "a" and "e" arrived, so "b" and "c" were lost while the page was up.
  EXPECT_EQ(behind->text(), "ae");
  EXPECT_EQ(returns, 1);
}

// A screen that has asked for another takes no press from then on, however soon it follows, nor
// while the other slides away again: touches and keys alike, until it is in front once more.
TEST_F(UiDriverTest, AScreenThatAskedForAnotherTakesNoPressUntilItIsInFrontAgain) {
  enum class Press { Tap, Return };
  const struct {
    Press first;
    // Also used for the later presses of a case, during the dismissal and after it.
    Press second;
    double gap;
  } cases[] = {{Press::Tap, Press::Tap, 0.08},       {Press::Tap, Press::Tap, 0.25},
               {Press::Return, Press::Return, 0.08}, {Press::Return, Press::Return, 0.25},
               {Press::Tap, Press::Return, 0.08},    {Press::Return, Press::Tap, 0.25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.first) << " then "
                                    << static_cast<int>(c.second) << " after " << c.gap);
    // Each case gets its own controller, button and field, so a page left from one case cannot
    // affect the next.
    const auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    const auto next = Button::make(ButtonType::Custom, {20, 420, 120, 44});
    const auto name = View::make<TextField>({20, 480, 280, 30});
    root->view()->addSubview(next);
    root->view()->addSubview(name);
    int asked = 0;
    // Shared by the button and the field's return key, so the counter tells how many presses got
    // through by either way.
    const auto askForPage = [&](Control&) {
      ++asked;
      root->presentViewController(std::make_shared<ViewController>(), true);
    };
    next->addHandler(askForPage, ControlEventTouchUpInside);
    name->addHandler(askForPage, ControlEventEditingDidEndOnExit);
    // Return reaches the field's handler only while the field has the keys, so it needs them
    // before the first press.
    ASSERT_TRUE(name->becomeFirstResponder());
    const auto press = [&](Press how) {
      if (how == Press::Tap) {
        // The centre of the button: 20 + 120 / 2 is 80 and 420 + 44 / 2 is 442.
        driver.tap(Point{80, 442});
      } else {
        // The result is ignored, because the counter shows whether the press had an effect.
        driver.pressKey(Key::Return);
      }
    };

    press(c.first);
    driver.wait(c.gap);
    // Comes while the page is on its way in, or soon after, and must not ask for a second one.
    press(c.second);
    EXPECT_EQ(asked, 1);
    RunLoop::main().runFor(1);
    // Covered, the field gave up the keys; it takes them back as the page slides away.
    root->dismissViewController(true);
    // Leaves the dismissal under way, so the press below meets a screen that is visible but not
    // yet in front.
    driver.wait(0.1);
    // The result does not matter here: whether or not the field gets the keys, the press that
    // follows must not count.
    name->becomeFirstResponder();
    press(c.second);
    EXPECT_EQ(asked, 1);
    RunLoop::main().runFor(1);
    // The field may have kept the keys from the attempt during the slide, or may need to ask
    // again; either will do.
    ASSERT_TRUE(name->isFirstResponder() || name->becomeFirstResponder());
    // The screen is in front again, so this press has to count. Without it, a screen that stayed
    // blocked for good would pass the test.
    press(c.second);
    EXPECT_EQ(asked, 2);
    // Dismissed without animation and taken out of the window, so the next case starts with
    // nothing in front.
    root->dismissViewController(false);
    window->setRootViewController(nullptr);
  }
}

// Tab's order: the fields of the screen on top in the view tree's order, around at the ends;
// fields hidden, out of touch or under a dialog are passed over. Where no field has the keys
// (Return ended the editing), Tab brings them to the first field and Shift+Tab to the last.
TEST_F(UiDriverTest, TheKeysMoveAlongTheFieldsThatTypingWouldReach) {
  // No field has the keys at first, so moving forward gives them to the first one.
  EXPECT_TRUE(moveKeysToNextTextInput(*screen, true));
  EXPECT_TRUE(field->isFirstResponder());
  // The only field: nowhere else to go.
  EXPECT_FALSE(moveKeysToNextTextInput(*screen, true));
  EXPECT_TRUE(field->isFirstResponder());

  // Adds each new field at the end of the window's subviews, so the order of the calls is also the
  // order of the moves.
  const auto make = [&](float y) {
    auto made = View::make<TextField>({20, y, 280, 30});
    window->addSubview(made);
    return made;
  };
  const auto second = make(420);
  const auto hidden = make(460);
  hidden->setHidden(true);
  const auto untouchable = make(500);
  untouchable->setUserInteractionEnabled(false);
  const auto third = make(530);

  // Forward from the first field the keys go to the one at 420, then past the hidden and
  // untouchable ones to the one at 530, and round to the first. One step back from there wraps to
  // the last.
  EXPECT_TRUE(moveKeysToNextTextInput(*screen, true));
  EXPECT_TRUE(second->isFirstResponder());
  EXPECT_TRUE(moveKeysToNextTextInput(*screen, true));
  EXPECT_TRUE(third->isFirstResponder());
  EXPECT_TRUE(moveKeysToNextTextInput(*screen, true));
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(moveKeysToNextTextInput(*screen, false));
  EXPECT_TRUE(third->isFirstResponder());

  // With no field holding the keys, the direction picks the end to start from: backward gives the
  // last field.
  ASSERT_TRUE(third->resignFirstResponder());
  EXPECT_TRUE(moveKeysToNextTextInput(*screen, false));
  EXPECT_TRUE(third->isFirstResponder());
  ASSERT_TRUE(third->resignFirstResponder());
  EXPECT_TRUE(moveKeysToNextTextInput(*screen, true));
  EXPECT_TRUE(field->isFirstResponder());
  // The last field that typing would reach.
  ASSERT_TRUE(field->resignFirstResponder());
  // Hiding the last field makes the one at 420 the last that can be reached.
  third->setHidden(true);
  EXPECT_TRUE(moveKeysToNextTextInput(*screen, false));
  EXPECT_TRUE(second->isFirstResponder());
  third->setHidden(false);

  // A dialog's window over the lower half keeps the keys from the fields it covers.
  const auto dialog = Window::make(screen);
  // Covers y from 400 to 568, and so the fields at 420 and 530. The field at 140 is the only one
  // left in reach, so a forward move has nowhere to go and a backward one from no field lands on
  // it.
  dialog->setFrame({0, 400, 320, 168});
  showAbove(*screen, dialog);
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_FALSE(moveKeysToNextTextInput(*screen, true));
  EXPECT_TRUE(field->isFirstResponder());
  ASSERT_TRUE(field->resignFirstResponder());
  EXPECT_TRUE(moveKeysToNextTextInput(*screen, false));
  EXPECT_TRUE(field->isFirstResponder());

  // With a field of its own, the dialog's fields come first.
  const auto own = View::make<TextField>({20, 20, 280, 30});
  dialog->addSubview(own);
  ASSERT_TRUE(field->resignFirstResponder());
  // The dialog now has a field that can take the keys, so it is chosen over the uncovered field in
  // the window below.
  EXPECT_TRUE(moveKeysToNextTextInput(*screen, true));
  EXPECT_TRUE(own->isFirstResponder());
}

TEST_F(UiDriverTest, WindowsAboveThatTakeNoTouchOnTheFieldLeaveItTheKeys) {
  ASSERT_TRUE(field->becomeFirstResponder());
  // Three ways for a window to lie above without taking a touch at the field, each of which must
  // leave typing alone.
  const struct {
    const char* name;
    std::function<std::shared_ptr<Window>()> make;
  } cases[] = {
      {"taking no touches",
       [&] {
         auto window = Window::make(screen);
         window->setUserInteractionEnabled(false);
         return window;
       }},
      {"beside the field",
       [&] {
         auto window = Window::make(screen);
         // Ends at y 40, well above the field, which starts at 140.
         window->setFrame({0, 0, 320, 40});
         return window;
       }},
      {"passing touches through",
       [&] {
         auto window = View::make<PassThroughWindow>(screen->bounds(), screen);
         // Its one view is at the top of the screen. Over the field the window has only itself to
         // offer, which its hitTest turns into null.
         window->addSubview(View::make({0, 0, 320, 40}));
         return std::static_pointer_cast<Window>(window);
       }},
  };
  std::string typed;
  for (const auto& c : cases) {
    const auto window = c.make();
    showAbove(*screen, window);
    EXPECT_TRUE(driver.typeText("x")) << c.name;
    // The field is not cleared between cases, so the text expected grows from "x" to "xxx".
    typed += "x";
    EXPECT_EQ(field->text(), typed) << c.name;
    // Hidden again, so that each case has only its own window above the field.
    window->setHidden(true);
  }
}

TEST_F(UiDriverTest, FindsViewsByIdentifierClassAndText) {
  pad->setAccessibilityIdentifier("pad");
  EXPECT_EQ(driver.findByIdentifier("pad"), pad);
  // The button's title is not an identifier, so searching for one by that word finds nothing.
  EXPECT_EQ(driver.findByIdentifier("play"), nullptr);
  // The label inside the button shows the same text, but the search tests the button first.
  EXPECT_EQ(driver.findByText("Play"), button);
  EXPECT_EQ(driver.findByText("Living Room"), label);
  EXPECT_EQ(driver.findByText("Nowhere"), nullptr);
  EXPECT_EQ(driver.findByClass("TextField"), field);
  // Subclasses count: the button and the field are controls.
  const auto controls = driver.findAllByClass("Control");
  // The result follows the view tree. The label and the pad are not controls and are left out.
  EXPECT_EQ(controls, (std::vector<std::shared_ptr<View>>{button, field}));
  field->setSecureTextEntry(true);
  field->setText("secret");
  // A secure field answers with bullets, so a search cannot find what was typed into it.
  EXPECT_EQ(driver.findByText("secret"), nullptr);
}

TEST_F(UiDriverTest, DumpsTheTreeOneLinePerView) {
  pad->setTag(7);
  pad->setAccessibilityIdentifier("pad");
  label->setAlpha(0.5f);
  button->setEnabled(false);
  // The quotes in the text check the escaping in the dump.
  field->setText("hi \"you\"");
  // Properties with plain values leave no trace: only the pad has an id and a tag, and only the
  // label an alpha. The title's label is 4 * 15 * 0.6 = 36 wide, which puts it at (120 - 36) / 2 =
  // 42.
  EXPECT_EQ(driver.dumpViewTree(),
            "Window (0 0; 320 568)\n"
            "  Button (20 40; 120 44) title=\"Play\" disabled\n"
            "    ImageView (0 0; 120 44)\n"
            "    ImageView (42 22; 0 0)\n"
            // 4 glyphs of 15 pt bold at the fake engine's 0.6 advance, centred.
            "    Label (42 13; 36 18) text=\"Play\"\n"
            "  Label (20 100; 200 20) alpha=0.5 text=\"Living Room\"\n"
            "  TextField (20 140; 280 30) text=\"hi \\\"you\\\"\"\n"
            "  View (20 200; 280 200) id=\"pad\" tag=7\n");
}

TEST_F(UiDriverTest, SnapshotsMatchTheirReferenceWithinTolerance) {
  const auto reference = std::filesystem::path(UIDRIVER_TEST_DATA_DIR) / "snapshot-driver.png";
  const auto same = driver.compareSnapshot(reference);
  EXPECT_TRUE(same.matches()) << same.message();
  // In update mode the call above has just written the reference. Going on would overwrite it with
  // the moved pad, and that comparison would report a match.
  if (SnapshotComparison::updatesReferences()) return;

  // Ten points to the right uncovers a strip of 10 by 200 on the left and covers another on the
  // right. That is 4000 of 320 * 568 points, about 2.2 percent, against the 0.2 percent allowed.
  pad->setFrame({30, 200, 280, 200});
  const auto moved = driver.compareSnapshot(reference);
  EXPECT_FALSE(moved.matches());
  EXPECT_NE(moved.message().find("pixels differ"), std::string::npos) << moved.message();
}

// The shared application on a fresh main screen, posting on a private centre.
class UiDriverApplicationTest : public ::testing::Test {
 protected:
  UiDriverApplicationTest() {
    // The main screen is set before the application becomes the shared one, and the destructor
    // clears them in the opposite order. Both are global, so they must not outlast the test.
    Screen::setMain(std::make_shared<Screen>(PlatformProfile::phone()));
    Application::setShared(application);
  }
  ~UiDriverApplicationTest() override {
    Application::setShared(nullptr);
    Screen::setMain(nullptr);
  }

  ScopedManualClock clock;
  ScopedTextEngine textEngine{std::make_shared<FakeTextEngine>()};
  // The order of these members matters: the lifecycle is built on the centre and the application
  // on the lifecycle, and they are destroyed the other way round.
  NotificationCenter center;
  ApplicationLifecycle lifecycle{center};
  std::shared_ptr<Application> application = std::make_shared<Application>(lifecycle);
};

TEST_F(UiDriverApplicationTest, RotationBackgroundAndMemoryWarningsReachTheApplication) {
  // Takes the main screen by default, the one the fixture has just set.
  UiDriver driver;
  auto window = Window::make();
  // Only on screen in landscape.
  auto button = Button::make(ButtonType::Custom, {450, 100, 100, 44});
  int taps = 0;
  button->addHandler([&](Control&) { ++taps; }, ControlEventTouchUpInside);
  window->addSubview(button);
  window->makeKeyAndVisible();
  // The button starts at x 450, beyond the 320 points of the upright screen, so the same tap
  // misses before the rotation and hits after it.
  driver.tap({500, 120});
  EXPECT_EQ(taps, 0);

  driver.rotate(InterfaceOrientation::LandscapeRight);
  EXPECT_EQ(application->statusBarOrientation(), InterfaceOrientation::LandscapeRight);
  // Can follow at once, because rotate has already waited for the turn to finish.
  driver.tap({500, 120});
  EXPECT_EQ(taps, 1);

  std::vector<std::string> posted;
  std::vector<NotificationToken> tokens;
  for (const char* name :
       {kApplicationDidEnterBackgroundNotification, kApplicationWillEnterForegroundNotification,
        kApplicationDidReceiveMemoryWarningNotification}) {
    tokens.push_back(
        center.addObserver(name, [&](const Notification& n) { posted.push_back(n.name()); }));
  }
  // The state is checked between the two calls, as it is Active again by the time both are done.
  driver.enterBackground();
  EXPECT_EQ(application->applicationState(), ApplicationState::Background);
  driver.enterForeground();
  driver.receiveMemoryWarning();
  EXPECT_EQ(application->applicationState(), ApplicationState::Active);
  // One notification for each event, in the order in which the driver caused them.
  EXPECT_EQ(posted, (std::vector<std::string>{kApplicationDidEnterBackgroundNotification,
                                              kApplicationWillEnterForegroundNotification,
                                              kApplicationDidReceiveMemoryWarningNotification}));
}

}  // namespace
}  // namespace platform
