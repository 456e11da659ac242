/*
 * Drives the device name screen in a test window through its text field, its done action and typed
 * keys, and checks which names are stored, which are refused and what the user is told. The
 * fixture makes a subclass of the controller the window's root; a test enters a text, lets the UI
 * run, then reads the stored name, the field and the top modal dialog. The modal stack is shared
 * between controllers, so dialogs are dismissed after each entry and at the end of a test. The
 * last test leaves the controller out and measures the bare view.
 */
#include "App/Classes/UI/DeviceNameViewController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "App/Classes/UI/AppStyle.h"
#include "platform/ui/Window.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/UiTestEnvironment.h"
#include "ui-toolkit/dialogs/VELAlertView.h"
#include "ui-toolkit/dialogs/VELModalWindowController.h"

using platform::Rect;

namespace {

// A purpose for the screen: done saves the name when it is valid.
class SavingNameController : public DeviceNameViewController {
 public:
  using DeviceNameViewController::DeviceNameViewController;
  // Counts the call as well as keeping its result, so a test can tell a refused name from a done
  // that never came.
  void didTapDone() override {
    ++doneTaps;
    saved = saveCurrentNameIfValid();
  }
  int doneTaps = 0;
  bool saved = false;
};

class DeviceNameViewControllerTest : public ::testing::Test {
 protected:
  DeviceNameViewControllerTest() {
    ui.window->setRootViewController(controller);
    ui.run(1);
  }
  // Runs before the members are destroyed, so the shared modal stack is emptied while the window
  // still exists.
  ~DeviceNameViewControllerTest() override { dismissDialogs(); }

  // Null means that the stack is empty or that its top is some other kind of modal view.
  std::shared_ptr<VELAlertView> shownDialog() const {
    const auto stack = VELModalWindowController::sharedController().modalViewStack();
    return stack.empty() ? nullptr : std::dynamic_pointer_cast<VELAlertView>(stack.back());
  }
  void dismissDialogs() {
    for (const auto& modalView : VELModalWindowController::sharedController().modalViewStack())
      modalView->dismissWithCancelAction(true);
    ui.run(1);
  }
  // Calls didTapDone directly, without a button or a key. The run afterwards lets a dialog come up
  // before the caller looks for it.
  void enter(const std::string& text) {
    controller->deviceNameView()->nameField()->setText(text);
    controller->didTapDone();
    ui.run(1);
  }

  // Declared before the controller, so it is built first and destroyed last.
  kbtest::UiWindowTestEnvironment ui;
  std::shared_ptr<SavingNameController> controller =
      std::make_shared<SavingNameController>("Kestrelbox1234");
};

TEST_F(DeviceNameViewControllerTest, ShowsTheNameInTheFocusedField) {
  const auto view = controller->deviceNameView();
  EXPECT_EQ(controller->title.get(), "Name");
  EXPECT_EQ(controller->extendsToTopEdge(), false);
  EXPECT_EQ(view->nameField()->text(), "Kestrelbox1234");
  EXPECT_EQ(view->nameField()->placeholder(), "Enter a name");
  EXPECT_TRUE(view->nameField()->isFirstResponder());
  EXPECT_EQ(view->exampleNamesTextView()->textColor(), AppBodyTextColor());
}

// A screen it presents (the lost-hotspot screen, say) going away again leaves the user's typing.
TEST_F(DeviceNameViewControllerTest, TheTypedNameOutlastsAScreenPresentedOverIt) {
  const auto field = controller->deviceNameView()->nameField();
  // Done is not tapped, so this text exists in the field alone. Filling the field again from the
  // stored name on return would bring back "Kestrelbox1234".
  field->setText("Attic Ro");
  controller->presentViewController(std::make_shared<platform::ViewController>(), true);
  ui.run(1);
  controller->dismissViewController(true);
  ui.run(1);
  EXPECT_EQ(field->text(), "Attic Ro");
  EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(DeviceNameViewControllerTest, NamesAreTrimmedAndAcceptedUpToTwentyFourCharacters) {
  // The kept name is read for accepted rows and the dialog title for refused ones. The limit
  // applies after trimming: 2 + 24 + 2 typed characters pass.
  const struct {
    std::string typed;
    bool accepted;
    std::string kept;
    std::string dialogTitle;
  } cases[] = {
      {"  Kitchen  ", true, "Kitchen", ""},
      {"\tDen\t", true, "Den", ""},
      // No control character reaches the device: each is a space, then trimmed as one.
      {"Line1\nLine2\ttab", true, "Line1Line2 tab", ""},
      {"Den\xC2\x85TV\x7F\x01", true, "Den TV", ""},
      {"\t\x01 \x1B", false, "", "No name"},
      {std::string(24, 'a'), true, std::string(24, 'a'), ""},
      {"  " + std::string(24, 'b') + "  ", true, std::string(24, 'b'), ""},
      // 24 UTF-16 units: twelve characters outside the basic plane.
      {"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
       "\U0001F600\U0001F600\U0001F600\U0001F600",
       true,
       "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
       "\U0001F600\U0001F600\U0001F600\U0001F600",
       ""},
      {std::string(25, 'c'), false, "", "Name too long"},
      {"    ", false, "", "No name"},
      {"", false, "", "No name"},
  };
  for (const auto& c : cases) {
    // The rows share one controller, so the stored name carries over: the 25 c's must leave the
    // twelve emoji accepted just before them.
    const std::string before = controller->name();
    enter(c.typed);
    EXPECT_EQ(controller->saved, c.accepted) << c.typed;
    EXPECT_EQ(controller->name(), c.accepted ? c.kept : before) << c.typed;
    const auto dialog = shownDialog();
    if (c.accepted) {
      EXPECT_EQ(dialog, nullptr) << c.typed;
    } else {
      ASSERT_NE(dialog, nullptr) << c.typed;
      EXPECT_EQ(dialog->title(), c.dialogTitle);
      EXPECT_EQ(controller->deviceNameView()->nameField()->text(), c.typed)
          << "the field keeps what the user typed";
    }
    // A dialog left on the stack would be taken for the next row's.
    dismissDialogs();
  }
  enter(std::string(25, 'c'));
  EXPECT_EQ(shownDialog()->subtitle(), "A name has at most 24 characters.");
  dismissDialogs();
  enter(" ");
  EXPECT_EQ(shownDialog()->subtitle(), "Enter a name for your Kestrelbox.");
}

TEST_F(DeviceNameViewControllerTest, TheReturnKeyActsAsDoneAndInsertsNothing) {
  platform::UiDriver driver;
  // Nothing is tapped first: the text goes to the focused field, after the 14 characters already
  // there, and the resulting 19 are within the limit.
  ASSERT_TRUE(driver.typeText(" Loft"));
  ASSERT_TRUE(driver.typeText("\n"));
  EXPECT_EQ(controller->doneTaps, 1);
  EXPECT_EQ(controller->deviceNameView()->nameField()->text(), "Kestrelbox1234 Loft");
  EXPECT_EQ(controller->name(), "Kestrelbox1234 Loft");
}

TEST(DeviceNameViewLayoutTest, StacksTheFormBelowATopMarginByIdiom) {
  for (const auto& profile :
       {platform::PlatformProfile::phone(), platform::PlatformProfile::pad()}) {
    kbtest::UiWindowTestEnvironment ui(profile);
    const auto view = platform::View::make<DeviceNameView>({0, 0, 320, 500});
    view->setNeedsLayout();
    view->layoutIfNeeded();
    // The top margin is the one distance here that depends on the idiom.
    const float top = profile.idiom == platform::UserInterfaceIdiom::Pad ? 60 : 3;
    EXPECT_EQ(view->explanationTextView()->frame().minY(), top);
    EXPECT_EQ(view->explanationTextView()->frame().minX(), 0);
    EXPECT_EQ(view->topDivider()->frame(),
              (Rect{0, view->explanationTextView()->frame().maxY() + 5, 320, 1}));
    const Rect field = view->nameField()->frame();
    EXPECT_EQ(field.minX(), 8);
    // The width of 320 less a margin of 8 on both sides.
    EXPECT_EQ(field.size.width, 304);
    // The field's top is rounded to a whole point, so what lies below is measured from the field
    // and not from the top divider.
    EXPECT_EQ(field.minY(), std::round(view->topDivider()->frame().maxY() + 11));
    EXPECT_FLOAT_EQ(view->bottomDivider()->frame().minY(), field.maxY() + 11);
    EXPECT_FLOAT_EQ(view->exampleNamesTextView()->frame().minY(),
                    view->bottomDivider()->frame().maxY() + 5);
  }
}

}  // namespace
