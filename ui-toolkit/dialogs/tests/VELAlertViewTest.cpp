/*
 * Drives alerts through a simulated window and checks what their buttons, keys, layout and
 * lifetime do. Each test builds a DialogFixture, makes alerts from the factories and mostly lets
 * their animations play with run before it taps or types. A Listener records how an alert ended
 * and a Receiver which selector was called. Some tests render the composed frame and count pixels
 * to check the lines on the card. The modal window controller is one shared instance, and some
 * checks read its stack to see which alerts remain.
 */
#include "ui-toolkit/dialogs/VELAlertView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "loom/LMCellFactory.h"
#include "loom/LMTitleCellObject.h"
#include "platform/text/PangoTextEngine.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "ui-toolkit/dialogs/VELDialogResources.h"
#include "ui-toolkit/dialogs/tests/VELDialogTestSupport.h"

using namespace platform;

namespace {

// A single ending calls both overloads, first the one without a flag, so a dismissed alert leaves
// two entries: gone, then cancel or no cancel. More than two would mean it ended twice.
class Listener : public VELAlertViewDelegate {
 public:
  void alertViewDidDisappear(VELAlertView& /*alertView*/) override { heard.push_back("gone"); }
  void alertViewDidDisappear(VELAlertView& /*alertView*/, bool cancel) override {
    heard.push_back(cancel ? "cancel" : "no cancel");
  }
  std::vector<std::string> heard;
};

// Serves as the alert's target: its methods are passed as selectors, and the list shows which of
// them a press reached.
class Receiver : public Responder {
 public:
  void retry(VELModalView& /*sender*/) { calls.push_back("retry"); }
  void abort(VELModalView& /*sender*/) { calls.push_back("abort"); }
  void confirm(VELModalView& /*sender*/) { calls.push_back("confirm"); }
  std::vector<std::string> calls;

 protected:
  std::shared_ptr<Responder> responderPointer() override { return nullptr; }
};

// The identifier is optional because a confirmation made without one has none, which differs from
// an empty string.
struct AlertButtonInfo {
  std::string title;
  std::optional<std::string> identifier;
  std::int32_t style;
  bool operator==(const AlertButtonInfo&) const = default;
};

std::vector<AlertButtonInfo> buttons(const VELAlertView& alert) {
  std::vector<AlertButtonInfo> result;
  for (const auto& action : alert.dialogView()->actions()) {
    result.push_back({action.button->currentTitle().value_or(""),
                      action.button->accessibilityIdentifier(), action.style});
  }
  return result;
}

const std::string kAcknowledge = VELAlertView::kAcknowledgeButtonAutomationIdentifier;
const std::string kTryAgain = VELAlertView::kTryAgainButtonAutomationIdentifier;
const std::string kCancel = VELModalView::kCancelButtonAutomationIdentifier;

TEST(VELAlertViewTest, FactoriesMakeTheirButtonsAndEachPressTellsTheDelegateHowItEnded) {
  // tapped is the identifier of the button to press, empty when it has none. calls lists what the
  // press ran, either the block or a selector on the receiver, and heard what the delegate was
  // told.
  struct Case {
    std::string name;
    std::function<std::shared_ptr<VELAlertView>(std::vector<std::string>&)> make;
    std::vector<AlertButtonInfo> expected;
    std::string tapped;
    std::vector<std::string> calls;
    std::vector<std::string> heard;
  };
  const std::vector<Case> cases{
      {"info",
       [](auto&) { return VELAlertView::infoDialog(); },
       {{"OK", kAcknowledge, VELDialogActionStyleNormal}},
       kAcknowledge,
       {},
       {"gone", "no cancel"}},
      {"error",
       [](auto&) { return VELAlertView::errorDialog(); },
       {{"OK", kAcknowledge, VELDialogActionStyleNormal}},
       kAcknowledge,
       {},
       {"gone", "no cancel"}},
      {"confirmation action",
       [](std::vector<std::string>& calls) {
         return VELAlertView::confirmationDialog([&calls] { calls.push_back("block"); }, "Delete",
                                                 std::string("DeleteButton"));
       },
       {{"Delete", "DeleteButton", VELDialogActionStyleNormal},
        {"Cancel", kCancel, VELDialogActionStyleCancel}},
       "DeleteButton",
       {"block"},
       {"gone", "no cancel"}},
      {"confirmation cancelled",
       [](std::vector<std::string>& calls) {
         // The same alert as before, but Cancel is pressed: the block must not run, so calls stays
         // empty.
         return VELAlertView::confirmationDialog([&calls] { calls.push_back("block"); }, "Delete",
                                                 std::string("DeleteButton"));
       },
       {{"Delete", "DeleteButton", VELDialogActionStyleNormal},
        {"Cancel", kCancel, VELDialogActionStyleCancel}},
       kCancel,
       {},
       {"gone", "cancel"}},
      {"confirmation selector without cancel",
       [](auto&) {
         return VELAlertView::confirmationDialog(&Receiver::confirm, "Send", std::nullopt, false);
       },
       {{"Send", std::nullopt, VELDialogActionStyleNormal}},
       "",
       {"confirm"},
       {"gone", "no cancel"}},
      {"try again",
       [](auto&) {
         // Here both buttons have a selector. Pressing Try again reaches retry and counts as no
         // cancel; the next case shows that Cancel still calls abort, and counts as a cancel.
         return VELAlertView::dialogWithRetrySelector(&Receiver::retry, &Receiver::abort);
       },
       {{"Try again", kTryAgain, VELDialogActionStyleNormal},
        {"Cancel", kCancel, VELDialogActionStyleCancel}},
       kTryAgain,
       {"retry"},
       {"gone", "no cancel"}},
      {"try again aborted",
       [](auto&) {
         return VELAlertView::dialogWithRetrySelector(&Receiver::retry, &Receiver::abort);
       },
       {{"Try again", kTryAgain, VELDialogActionStyleNormal},
        {"Cancel", kCancel, VELDialogActionStyleCancel}},
       kCancel,
       {"abort"},
       {"gone", "cancel"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    veltest::DialogFixture ui;
    std::vector<std::string> blockCalls;
    const auto receiver = std::make_shared<Receiver>();
    const auto listener = std::make_shared<Listener>();
    const auto alert = c.make(blockCalls);
    // The factories take selectors without an object, so the target is null until the test sets
    // it, which it does before any press.
    EXPECT_EQ(alert->target(), nullptr);
    alert->setTarget(receiver);
    alert->setDelegate(listener);
    alert->setTitle("Something happened");
    alert->setSubtitle("And this is what it means.");
    EXPECT_EQ(buttons(*alert), c.expected);
    alert->show();
    ui.run(1);
    if (c.tapped.empty()) {
      // No identifier to find it by: the only button.
      ui.driver.tap(*alert->dialogView()->actions().front().button);
    } else {
      ui.tap(c.tapped);
    }
    std::vector<std::string> calls = blockCalls;
    calls.insert(calls.end(), receiver->calls.begin(), receiver->calls.end());
    EXPECT_EQ(calls, c.calls);
    // The delegate has heard by the end of the tap, before the run that lets the alert leave.
    EXPECT_EQ(listener->heard, c.heard);
    ui.run(1);
    EXPECT_EQ(alert->superview(), nullptr);
    EXPECT_EQ(alert->dialogView(), nullptr);
    // With no alert left, the controller gives up its window too.
    EXPECT_FALSE(VELModalWindowController::sharedController().hasWindow());
  }
}

TEST(VELAlertViewTest, TheErrorDialogsTitleTakesTheErrorColour) {
  veltest::DialogFixture ui;
  // The second check makes sure that the colour is the error dialog's own and not simply that of
  // the info dialog as well.
  EXPECT_EQ(VELAlertView::errorDialog()->titleLabel()->textColor(),
            VELDialogResources::dialogErrorColor());
  EXPECT_NE(VELAlertView::infoDialog()->titleLabel()->textColor(),
            VELDialogResources::dialogErrorColor());
}

TEST(VELAlertViewTest, TitleButtonsBeyondTheCapAreDropped) {
  struct Case {
    PlatformProfile profile;
    std::size_t cap;
  };
  for (const auto& c : {Case{PlatformProfile::phone(), 3}, Case{PlatformProfile::pad(), 5}}) {
    veltest::DialogFixture ui(c.profile);
    const auto alert = VELAlertView::dialog();
    // Seven are added in both profiles, more than either cap. On a phone 3 stay and the caller's
    // own button makes 4 in the view; on a pad it is 5 and 6.
    for (int index = 0; index < 7; ++index) alert->addTitle("Button", VELModalView::Action());
    alert->addButton(Button::make(), VELModalView::Action());
    EXPECT_EQ(alert->actionsCount(), c.cap);
    // Caller-made buttons don't count.
    EXPECT_EQ(alert->dialogView()->actions().size(), c.cap + 1);
  }
}

TEST(VELAlertViewTest, TheDialogIsCentredAndATallOneIsClampedToTheContainer) {
  veltest::DialogFixture ui;
  const auto alert = VELAlertView::infoDialog();
  alert->setTitle("Short");
  alert->show();
  const Rect shortFrame = alert->dialogView()->frame();
  EXPECT_EQ(shortFrame.width(), 288);
  EXPECT_EQ(shortFrame.minX(), 16);
  // The card is 320 - 2 * 16 = 288 wide and sits in a space 528 high that starts at y 20. The top
  // is rounded down: a height of 101 gives floor(427 / 2) + 20 = 233, so the middle is at 283.5.
  EXPECT_EQ(shortFrame.midY(),
            std::floor((528 - shortFrame.height()) / 2) + 20 + shortFrame.height() / 2);
  alert->dismiss();
  ui.run(1);

  const auto tall = VELAlertView::infoDialog();
  // A text too long for the card; the frame is then the whole space between the margins, 20 from
  // the top and, on a screen 568 high, 20 from the bottom.
  tall->setSubtitle(std::string(4000, 'x'));
  tall->show();
  EXPECT_EQ(tall->dialogView()->frame(), (Rect{16, 20, 288, 528}));
  tall->dismiss();
}

TEST(VELAlertViewTest, TheKeyboardMovesTheAlertOnlyWhenTextInputIsAllowed) {
  veltest::DialogFixture ui;
  const Rect shown = Keyboard::shownFrame(ui.window->bounds(), UserInterfaceIdiom::Phone);
  // Stands in for the system's keyboard notices, with the frame the keyboard ends at. The
  // animation of 0.25 is over well within the run that follows.
  const auto post = [&](const char* name) {
    NotificationCenter::defaultCenter().post(
        name, {{kKeyboardFrameEndUserInfoKey, shown},
               {kKeyboardAnimationDurationUserInfoKey, 0.25},
               {kKeyboardAnimationCurveUserInfoKey, ViewAnimationCurve::EaseInOut}});
  };
  struct Case {
    std::string name;
    bool allowsTextInput;
    std::vector<const char*> notifications;
    bool moved;
  };
  // In the last case a hide comes before the show; the alert stays where it is although text input
  // is allowed.
  const std::vector<Case> cases{
      {"not allowed", false, {kKeyboardWillShowNotification}, false},
      {"allowed", true, {kKeyboardWillShowNotification}, true},
      {"keyboard of the screen behind",
       true,
       {kKeyboardWillHideNotification, kKeyboardWillShowNotification},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto alert = VELAlertView::infoDialog();
    alert->setTitle("Type something");
    alert->setAllowsTextInput(c.allowsTextInput);
    alert->show();
    const Rect before = alert->dialogView()->frame();
    for (const char* name : c.notifications) post(name);
    ui.run(1);
    const Rect after = alert->dialogView()->frame();
    EXPECT_EQ(after.minY() < before.minY(), c.moved);
    if (c.moved) {
      EXPECT_EQ(alert->keyboardHeight(), shown.height());
      // The keyboard's height comes off the space before centring. With a keyboard 216 high and an
      // alert 100 high the top moves from 234 to floor((528 - 216 - 100) / 2) + 20 = 126.
      EXPECT_EQ(after.midY(),
                std::floor((528 - shown.height() - after.height()) / 2) + 20 + after.height() / 2);
    }
    alert->dismiss();
    ui.run(1);
  }
}

TEST(VELAlertViewTest, AFieldOfTheAlertHasTheKeysAndTheFieldBehindNone) {
  veltest::DialogFixture ui;
  const auto behind = View::make<TextField>({20, 100, 280, 30});
  ui.window->rootViewController()->view()->addSubview(behind);
  // The field behind has the keys before the alert comes up, so the test can tell whether they are
  // taken from it and given back.
  ASSERT_TRUE(behind->becomeFirstResponder());
  const auto alert = VELAlertView::infoDialog();
  const auto own = View::make<TextField>({0, 0, 200, 30});
  alert->setCustomContentView(own);
  alert->setAllowsTextInput(true);
  alert->show();
  ui.run(1);

  // With no field of the alert tapped yet, a typed letter goes nowhere, not even to the field that
  // had the keys.
  EXPECT_FALSE(ui.driver.typeText("a"));
  ui.driver.tap(*own);
  ASSERT_TRUE(own->isFirstResponder());
  EXPECT_TRUE(ui.driver.typeText("bc"));
  EXPECT_TRUE(ui.driver.deleteBackward());
  EXPECT_EQ(own->text(), "b");

  ui.tap(kAcknowledge);
  ui.run(1);
  EXPECT_TRUE(ui.driver.typeText("d"));
  // Only d is there: the a typed under the alert was dropped, not saved for later.
  EXPECT_EQ(behind->text(), "d");
}

TEST(VELAlertViewTest, UnderVoiceOverTheAlertLeavesAtOnce) {
  veltest::DialogFixture ui;
  // The setting is global, so it has to be switched off again at the end or later tests would run
  // with it.
  Accessibility::setVoiceOverRunning(true);
  const auto alert = VELAlertView::infoDialog();
  alert->show();
  ui.run(1);
  ui.tap(kAcknowledge);
  // No run stands between the tap and these checks: the alert must be gone at once, where other
  // tests wait for its way out.
  EXPECT_EQ(alert->superview(), nullptr);
  EXPECT_EQ(alert->dialogView(), nullptr);
  Accessibility::setVoiceOverRunning(false);
}

TEST(VELAlertViewTest, AnAlertUnderANewerOneFadesAndComesBack) {
  veltest::DialogFixture ui;
  const auto first = VELAlertView::infoDialog();
  const auto second = VELAlertView::infoDialog();
  first->show();
  ui.run(1);
  second->show();
  ui.run(1);
  // A covered alert turns transparent but keeps its dialog view, so that the same view can come
  // back.
  EXPECT_EQ(first->alpha(), 0);
  EXPECT_NE(first->dialogView(), nullptr);
  second->dismiss();
  // The alpha is back as soon as the newer alert is dismissed; the dialog itself is checked after
  // the run, when no animation may be left on its layer.
  EXPECT_EQ(first->alpha(), 1);
  ui.run(1);
  EXPECT_EQ(first->dialogView()->alpha(), 1);
  EXPECT_TRUE(first->dialogView()->layer().animationKeys().empty());
  first->dismiss();
}

}  // namespace

namespace {

TEST(VELAlertViewTest, AnOptionListShowsEveryRowUnderItsLineAndTapsReachTheActions) {
  veltest::DialogFixture ui;
  const auto alert = VELAlertView::dialog();
  alert->setTitle("Pick one");
  // Measured before the options are set, so that the height they add can be told from the rest of
  // the card.
  const auto withoutOptions = alert->dialogView()->sizeThatFits(ui.window->bounds().size);
  std::vector<LMObjectPtr> rows;
  for (const char* title : {"First", "Second", "Third"}) {
    rows.push_back(std::make_shared<LMTitleCellObject>(std::string(title)));
  }
  const auto actions = std::make_shared<LMTableViewActions>();
  std::vector<std::string> tapped;
  // The block is attached to the row object, and the same object goes into the model below; the
  // tap on its text has to find it.
  actions->attachToObjectTapBlock(
      rows[1], [&](const LMObjectPtr&, const std::shared_ptr<Responder>&, IndexPath) {
        tapped.push_back("Second");
        return false;
      });
  alert->setOptionsModel(std::make_shared<LMTableViewModel>(rows, LMCellFactory::classDelegate()));
  alert->setOptionsActions(actions);
  alert->show();
  ui.run(1);

  const auto& dialog = *alert->dialogView();
  EXPECT_FALSE(dialog.tableViewDivider()->isHidden());
  const float tableHeight = dialog.tableView()->frame().height();
  EXPECT_EQ(tableHeight, 3 * dialog.tableView()->rowHeight());
  // Three rows and one point for the line above the table: with rows 44 high the card grows by 132
  // + 1 = 133.
  EXPECT_EQ(dialog.frame().height(), withoutOptions.height + tableHeight + 1);
  const auto second = ui.driver.findByText("Second");
  ASSERT_NE(second, nullptr);
  ui.driver.tap(*second);
  EXPECT_EQ(tapped, (std::vector<std::string>{"Second"}));
  alert->dismiss();
}

// Rows of the card's leftmost point that differ from its margin 12 points in, in pixels of the
// composed frame. Nothing stands in that margin but the card and its full-width lines.
std::vector<int> leftEdgeRowsUnlikeTheMargin(const Image& frame, const Rect& card) {
  // Points become pixels here. For a card at x 16 and a scale of 2 the edge covers pixels 32 and
  // 33, and the margin is read at (16 + 12) * 2 = 56.
  const float scale = frame.scale();
  const int left = static_cast<int>(card.minX() * scale);
  const int margin = static_cast<int>((card.minX() + 12) * scale);
  std::vector<int> rows;
  for (int y = static_cast<int>(card.minY() * scale); y < static_cast<int>(card.maxY() * scale);
       ++y) {
    // One point is as many pixels wide as the scale, and they are looked at until one differs, so
    // a row is listed once at most.
    for (int x = left; x < left + static_cast<int>(scale); ++x) {
      // A full-width line has the same colour at both places, so its rows aren't listed.
      if (frame.pixelAt(x, y) != frame.pixelAt(margin, y)) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

TEST(VELAlertViewTest, TheCardsLeftEdgeIsItsOwnColourFromTopToBottom) {
  // At scale 1 the edge is one pixel wide and at scale 2 it is two, so a stripe half a point wide
  // has a pixel of its own only in the second pass.
  for (const float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    veltest::DialogFixture ui(veltest::phoneWithScale(scale));
    const ScopedTextEngine pango{PangoTextEngine::create()};
    const auto alert = VELAlertView::errorDialog();
    alert->setTitle("The licences could not be loaded.");
    alert->show();
    ui.run(1);
    const auto frame = ui.driver.renderFrame();
    ASSERT_NE(frame, nullptr);
    const auto& dialog = *alert->dialogView();
    const Rect card = dialog.convertRectToView(dialog.bounds(), nullptr);
    // The helper only compares the edge with the margin, so one pixel is checked against white
    // itself; two equally wrong colours would pass otherwise.
    EXPECT_EQ(frame->pixelAt(static_cast<int>(card.minX() * scale),
                             static_cast<int>(card.minY() * scale)),
              (Image::Pixel{255, 255, 255, 255}));
    EXPECT_EQ(leftEdgeRowsUnlikeTheMargin(*frame, card), std::vector<int>());
    alert->dismiss();
  }
}

// Pixel rows of the composed frame between top and bottom (in points) that the divider colour
// fills across the whole card.
std::vector<int> rulesAcrossTheCard(const Image& frame, const Rect& card, float top, float bottom) {
  // The match is exact, so a line that lies between two pixels and is blended with the card's
  // white isn't counted.
  const Image::Pixel rule{0xd9, 0xd9, 0xd9, 255};
  const float scale = frame.scale();
  std::vector<int> rows;
  for (int y = static_cast<int>(top * scale); y < static_cast<int>(bottom * scale); ++y) {
    bool filled = true;
    for (int x = static_cast<int>(card.minX() * scale);
         filled && x < static_cast<int>(card.maxX() * scale); ++x) {
      // The first pixel that differs ends the row, so a line with a gap or one that stops short of
      // either side isn't counted.
      filled = frame.pixelAt(x, y) == rule;
    }
    if (filled) rows.push_back(y);
  }
  return rows;
}

TEST(VELAlertViewTest, ARuleCrossesTheCardAboveItsButtonsWhetherOneOrTwoInARow) {
  struct Case {
    std::string name;
    std::function<std::shared_ptr<VELAlertView>()> make;
  };
  const std::vector<Case> cases{
      {"one button", [] { return VELAlertView::infoDialog(); }},
      {"send and cancel in a row",
       [] { return VELAlertView::confirmationDialog(VELAlertView::Action(), "Send"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    veltest::DialogFixture ui;
    const ScopedTextEngine pango{PangoTextEngine::create()};
    const auto alert = c.make();
    alert->setTitle("To check for offers the device's serial number is sent.");
    alert->show();
    ui.run(1);
    const auto frame = ui.driver.renderFrame();
    ASSERT_NE(frame, nullptr);
    const auto& dialog = *alert->dialogView();
    const auto& buttons = dialog.actions();
    // For one button front and back are the same; for two this makes sure that they share a row,
    // which the case is about.
    EXPECT_EQ(buttons.front().button->frame().minY(), buttons.back().button->frame().minY());
    const Rect card = dialog.convertRectToView(dialog.bounds(), nullptr);
    const auto& title = *dialog.titleLabel();
    const auto& button = *buttons.front().button;
    // The search runs only from the title's bottom to the button's top, so anything drawn beside
    // or below the buttons stays out of the count.
    const float top = title.convertRectToView(title.bounds(), nullptr).maxY();
    const float bottom = button.convertRectToView(button.bounds(), nullptr).minY();
    // One point thick.
    EXPECT_EQ(rulesAcrossTheCard(*frame, card, top, bottom).size(),
              static_cast<std::size_t>(frame->scale()));
    alert->dismiss();
  }
}

TEST(VELAlertViewTest, AfterATurnAndBackTheRuleAboveTheButtonsCrossesTheCardAgain) {
  auto profile = PlatformProfile::phone();
  profile.screenSize = {320, 480};
  veltest::DialogFixture ui(profile);
  const ScopedTextEngine pango{PangoTextEngine::create()};
  const auto alert = VELAlertView::confirmationDialog(VELAlertView::Action(), "Forget");
  alert->setTitle("Forget this network?");
  alert->setSubtitle("The device leaves the network and must be set up again.");
  alert->show();
  ui.run(1);
  // Each turn gets its own run, so the landscape layout is finished before the second turn begins
  // and the line has to be put back from it.
  ui.driver.rotate(InterfaceOrientation::LandscapeRight);
  ui.run(1);
  ui.driver.rotate(InterfaceOrientation::Portrait);
  ui.run(1);
  const auto frame = ui.driver.renderFrame();
  ASSERT_NE(frame, nullptr);
  const auto& dialog = *alert->dialogView();
  const Rect card = dialog.convertRectToView(dialog.bounds(), nullptr);
  // Confirms that the portrait width is in force before the line is looked for: 320 - 2 * 16.
  EXPECT_EQ(card.width(), 288);
  const auto& subtitle = *dialog.subtitleLabel();
  const auto& button = *dialog.actions().front().button;
  const float top = subtitle.convertRectToView(subtitle.bounds(), nullptr).maxY();
  const float bottom = button.convertRectToView(button.bounds(), nullptr).minY();
  EXPECT_EQ(rulesAcrossTheCard(*frame, card, top, bottom).size(),
            static_cast<std::size_t>(frame->scale()));
  alert->dismiss();
}

}  // namespace

namespace {

// Which button Escape and Return press on each kind of alert: behind the alert a field that had
// the keys, and a key responder, take none of them.
TEST(VELAlertViewTest, EscapeAndReturnPressTheButtonOfTheirRoleOrNone) {
  struct Case {
    std::string name;
    std::function<std::shared_ptr<VELAlertView>()> make;
    std::string escape;  // the title pressed; empty for none
    std::string returns;
  };
  const auto noop = VELModalView::Action([] {});
  // A lone button takes both keys, unless it confirms something. With more buttons Escape goes to
  // the cancel button and Return only to one that tries again, so neither key sets off a
  // confirmation or a destructive action. Two buttons without roles get no key at all.
  const std::vector<Case> cases{
      {"one button", [] { return VELAlertView::errorDialog(); }, "OK", "OK"},
      {"one cancel button",
       [noop] {
         const auto alert = VELAlertView::dialog();
         alert->addTitleWithCancelAction("Close", noop);
         return alert;
       },
       "Close", "Close"},
      {"one try again",
       [noop] {
         const auto alert = VELAlertView::errorDialogWithDefaultAcknowledgeAction(false);
         alert->addTitle("Try again", noop);
         return alert;
       },
       "Try again", "Try again"},
      {"try again and cancel",
       [] { return VELAlertView::dialogWithRetrySelector(&Receiver::retry, &Receiver::abort); },
       "Cancel", "Try again"},
      {"a caller's retry and cancel, marked",
       [noop] {
         const auto alert = VELAlertView::errorDialogWithDefaultAcknowledgeAction(false);
         alert->addTitle("Retry", noop);
         alert->addTitle("Stop", noop);
         // The roles go by the order of the buttons: the first belongs to Retry, the second to
         // Stop.
         alert->setKeyRoles({VELAlertView::KeyRole::TryAgain, VELAlertView::KeyRole::Cancel});
         return alert;
       },
       "Stop", "Retry"},
      {"confirmation and cancel",
       [noop] { return VELAlertView::confirmationDialog(noop, "Reboot"); }, "Cancel", ""},
      {"confirmation alone",
       [noop] { return VELAlertView::confirmationDialog(noop, "Reset", std::nullopt, false); }, "",
       ""},
      {"confirmation by selector and cancel",
       [] { return VELAlertView::confirmationDialog(&Receiver::confirm, "Forget"); }, "Cancel", ""},
      {"destructive and cancel",
       [noop] {
         const auto alert = VELAlertView::dialog();
         alert->addTitleWithDestructiveAction("Erase", noop);
         alert->addCancelButton();
         return alert;
       },
       "Cancel", ""},
      {"two unmarked buttons",
       [noop] {
         const auto alert = VELAlertView::dialog();
         alert->addTitle("Left", noop);
         alert->addTitle("Right", noop);
         return alert;
       },
       "", ""},
  };
  for (const auto& c : cases) {
    // Each key gets a fresh fixture and alert, since a press that lands ends the alert.
    for (const Key key : {Key::Escape, Key::Return}) {
      const bool escape = key == Key::Escape;
      SCOPED_TRACE(c.name + (escape ? ", Escape" : ", Return"));
      veltest::DialogFixture ui;
      const auto behind = View::make<TextField>({20, 100, 280, 30});
      ui.window->rootViewController()->view()->addSubview(behind);
      ASSERT_TRUE(behind->becomeFirstResponder());
      int behindReturns = 0;
      // Counts the Returns that reach the field behind; while the alert is up there must be none.
      behind->addHandler([&](Control&) { ++behindReturns; }, ControlEventEditingDidEndOnExit);
      const auto receiver = std::make_shared<Receiver>();
      const auto alert = c.make();
      alert->setTarget(receiver);
      std::vector<std::string> pressed;
      for (const auto& action : alert->dialogView()->actions()) {
        const auto title = action.button->currentTitle().value_or("");
        action.button->addHandler([&pressed, title](Control&) { pressed.push_back(title); },
                                  ControlEventTouchUpInside);
      }
      alert->show();
      ui.run(1);

      const std::string& expected = escape ? c.escape : c.returns;
      // The driver says whether anything took the key; for an alert without a button for it the
      // answer must be no.
      EXPECT_EQ(ui.driver.pressKey(key), !expected.empty());
      EXPECT_EQ(pressed,
                expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
      ui.run(1);
      // Pressed, the alert has gone as after a click; else it stays.
      EXPECT_EQ(alert->superview() != nullptr, expected.empty());
      EXPECT_EQ(behindReturns, 0);
      EXPECT_EQ(behind->text(), "");
      // An alert that took no key is still up and would keep the keys from the field checked
      // below.
      if (expected.empty()) alert->dismiss();
      ui.run(1);
      // The keys are the field's again.
      EXPECT_TRUE(ui.driver.pressKey(Key::Return));
      EXPECT_EQ(behindReturns, 1);
      EXPECT_FALSE(ui.driver.pressKey(Key::Escape));
    }
  }
}

TEST(VELAlertViewTest, AFieldOfTheAlertKeepsReturnAndEscapePressesItsButton) {
  veltest::DialogFixture ui;
  const auto alert = VELAlertView::infoDialog();
  const auto own = View::make<TextField>({0, 0, 200, 30});
  int ownReturns = 0;
  own->addHandler([&](Control&) { ++ownReturns; }, ControlEventEditingDidEndOnExit);
  alert->setCustomContentView(own);
  alert->setAllowsTextInput(true);
  const auto listener = std::make_shared<Listener>();
  alert->setDelegate(listener);
  alert->show();
  ui.run(1);
  ui.driver.tap(*own);
  ASSERT_TRUE(own->isFirstResponder());
  // The alert does have a button for Return, so it is the field's focus that keeps the key from
  // it.
  EXPECT_EQ(alert->buttonForKey(Key::Return), alert->dialogView()->actions().front().button);

  // Return is the field's, as before; the alert stays.
  EXPECT_TRUE(ui.driver.pressKey(Key::Return));
  EXPECT_EQ(ownReturns, 1);
  EXPECT_TRUE(listener->heard.empty());
  EXPECT_NE(alert->superview(), nullptr);

  EXPECT_TRUE(ui.driver.pressKey(Key::Escape));
  // The OK button is no cancel button, so closing by Escape is reported as no cancel.
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"gone", "no cancel"}));
}

TEST(VELAlertViewTest, KeysGoToTheNewestAlertOnly) {
  veltest::DialogFixture ui;
  const auto listener = std::make_shared<Listener>();
  // Alone, an error dialog takes Return for its OK button; here it is covered by a confirmation,
  // which takes Escape only.
  const auto first = VELAlertView::errorDialog();
  first->setDelegate(listener);
  const auto second = VELAlertView::confirmationDialog(VELModalView::Action([] {}), "Reboot");
  first->show();
  ui.run(1);
  second->show();
  ui.run(1);
  // The confirmation under the keys takes no Return, and the alert under it none either.
  EXPECT_FALSE(ui.driver.pressKey(Key::Return));
  // Asked directly, the covered alert refuses as well, so this doesn't rest on how the driver
  // hands out keys.
  EXPECT_FALSE(first->pressKey(Key::Return));
  EXPECT_TRUE(listener->heard.empty());
  EXPECT_TRUE(ui.driver.pressKey(Key::Escape));
  ui.run(1);
  EXPECT_EQ(second->superview(), nullptr);
  // Once the confirmation has gone the alert below is the newest, and the same Return now presses
  // its button.
  EXPECT_TRUE(ui.driver.pressKey(Key::Return));
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"gone", "no cancel"}));
}

// An alert on its way in takes no keys until it has appeared: Return and Escape pressed during its
// fade-in are dropped, not kept for later, and reach nothing behind it either; a key after that
// presses its button. Revealed again from under a newer alert, it waits once more.
TEST(VELAlertViewTest, KeysPressedBeforeTheAlertHasAppearedAreDropped) {
  for (const Key key : {Key::Return, Key::Escape}) {
    SCOPED_TRACE(key == Key::Return ? "Return" : "Escape");
    veltest::DialogFixture ui;
    const auto behind = View::make<TextField>({20, 100, 280, 30});
    ui.window->rootViewController()->view()->addSubview(behind);
    ASSERT_TRUE(behind->becomeFirstResponder());
    int behindReturns = 0;
    behind->addHandler([&](Control&) { ++behindReturns; }, ControlEventEditingDidEndOnExit);
    const auto listener = std::make_shared<Listener>();
    const auto alert = VELAlertView::errorDialog();
    alert->setDelegate(listener);
    const auto pressDuringTheReveal = [&] {
      // The gaps add up, so the presses come 0, 0.1 and 0.19 after the reveal starts; all have to
      // fall before the alert has appeared.
      for (const double gap : {0.0, 0.1, 0.09}) {
        ui.run(gap);
        EXPECT_FALSE(ui.driver.pressKey(key));
      }
      // Once it has appeared the earlier presses must not take effect, which they would if they
      // had been kept.
      ui.run(1);
      EXPECT_TRUE(listener->heard.empty());
      EXPECT_NE(alert->superview(), nullptr);
    };
    alert->show();
    pressDuringTheReveal();

    const auto newer = VELAlertView::infoDialog();
    newer->show();
    ui.run(1);
    // Dismissing the newer alert reveals the first one again, and the presses start without a run
    // in between.
    newer->dismiss();
    pressDuringTheReveal();
    EXPECT_EQ(behindReturns, 0);

    EXPECT_TRUE(ui.driver.pressKey(key));
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"gone", "no cancel"}));
  }
}

}  // namespace

namespace {

// The app cancels every alert when it replaces its screen, and a button's action may be what
// replaces it: that alert ends once, as its press says; the one under it ends as a cancel.
TEST(VELAlertViewTest, CancellingEveryAlertLeavesTheOneWhosePressRunsToThatPress) {
  veltest::DialogFixture ui;
  const auto under = std::make_shared<Listener>();
  const auto pressed = std::make_shared<Listener>();
  const auto first = VELAlertView::infoDialog();
  first->setDelegate(under);
  const auto second = VELAlertView::confirmationDialog(
      VELModalView::Action([] { VELModalWindowController::sharedController().cancelModalViews(); }),
      "Leave", "LeaveButton");
  second->setDelegate(pressed);
  first->show();
  ui.run(1);
  second->show();
  ui.run(1);

  ui.tap("LeaveButton");
  ui.run(1);
  EXPECT_EQ(pressed->heard, (std::vector<std::string>{"gone", "no cancel"}));
  EXPECT_EQ(under->heard, (std::vector<std::string>{"gone", "cancel"}));
  EXPECT_TRUE(VELModalWindowController::sharedController().modalViewStack().empty());
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(second->superview(), nullptr);
  EXPECT_FALSE(VELModalWindowController::sharedController().hasWindow());
}

}  // namespace

namespace {

// When one screen gives way, the alerts it showed go with it as cancels: those whose target is
// the screen, a screen it holds, or one of their views; the others stay.
TEST(VELAlertViewTest, AScreenThatGoesTakesItsOwnAlertsAlong) {
  veltest::DialogFixture ui;
  const auto root = ui.window->rootViewController();
  const auto pane = std::make_shared<ViewController>();
  const auto held = std::make_shared<ViewController>();
  const auto beside = std::make_shared<ViewController>();
  // pane hangs below root and held below pane, while beside is a sibling of pane. Removing pane
  // should therefore end the alerts of pane and held and spare the one of beside.
  root->addChildViewController(pane);
  root->view()->addSubview(pane->view());
  pane->addChildViewController(held);
  pane->view()->addSubview(held->view());
  root->addChildViewController(beside);
  root->view()->addSubview(beside->view());
  ui.run(1);

  struct Shown {
    const char* name;
    std::shared_ptr<Responder> target;
    bool goes;
    // The default values give every row of the table its own listener and alert, made before any
    // of them is shown.
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::shared_ptr<VELAlertView> alert =
        VELAlertView::confirmationDialog(VELModalView::Action([] {}), "Reboot");
  };
  std::vector<Shown> shown = {{"the screen's own", pane, true},
                              {"a screen it holds", held, true},
                              {"a view of a screen it holds", held->view(), true},
                              {"a screen beside it", beside, false},
                              {"no target", nullptr, false}};
  // All are shown on top of each other, so the three that have to go lie under the two that stay.
  for (auto& one : shown) {
    one.alert->setTarget(one.target);
    one.alert->setDelegate(one.listener);
    one.alert->show();
    ui.run(1);
  }
  // The view leaves the window first and the controller its parent after it; the alerts are looked
  // at only after both.
  pane->view()->removeFromSuperview();
  pane->removeFromParentViewController();
  ui.run(1);
  for (const auto& one : shown) {
    SCOPED_TRACE(one.name);
    EXPECT_EQ(one.alert->superview() == nullptr, one.goes);
    const std::vector<std::string> heard =
        one.goes ? std::vector<std::string>{"gone", "cancel"} : std::vector<std::string>{};
    EXPECT_EQ(one.listener->heard, heard);
  }
  EXPECT_EQ(VELModalWindowController::sharedController().modalViewStack().size(), 2u);
}

// An alert belongs to the screen set as its owner, else to a target that is a screen: it goes
// with that screen, as a cancel, once the screen has left its window, and a screen out of its
// window raises none: its alert is told at once that it went, as a cancel.
TEST(VELAlertViewTest, AnAlertGoesWithTheScreenItBelongsTo) {
  veltest::DialogFixture ui;
  const auto root = ui.window->rootViewController();
  const auto screen = std::make_shared<ViewController>();
  const auto beside = std::make_shared<ViewController>();
  for (const auto& child : {screen, beside}) {
    root->addChildViewController(child);
    root->view()->addSubview(child->view());
  }
  ui.run(1);

  struct Shown {
    const char* name;
    std::shared_ptr<ViewController> owner;
    std::shared_ptr<Responder> target;
    bool goes;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::shared_ptr<VELAlertView> alert = VELAlertView::errorDialog();
  };
  // The third row sets both: its owner is beside and its target the screen that goes. It stays,
  // since the owner comes before the target.
  std::vector<Shown> shown = {{"owned by the screen", screen, nullptr, true},
                              {"the screen its target", nullptr, screen, true},
                              {"owned by a screen beside it", beside, screen, false},
                              {"nobody's", nullptr, nullptr, false}};
  for (auto& one : shown) {
    one.alert->setOwner(one.owner);
    one.alert->setTarget(one.target);
    one.alert->setDelegate(one.listener);
    one.alert->show();
    ui.run(1);
  }
  // Only the view is taken out; the controller stays a child of root, so leaving the window is
  // enough to end the alerts.
  screen->view()->removeFromSuperview();
  ui.run(1);
  for (const auto& one : shown) {
    SCOPED_TRACE(one.name);
    EXPECT_EQ(one.alert->superview() == nullptr, one.goes);
    const std::vector<std::string> heard =
        one.goes ? std::vector<std::string>{"gone", "cancel"} : std::vector<std::string>{};
    EXPECT_EQ(one.listener->heard, heard);
  }
  // The screen is out of its window by now, so show has to end this alert before it returns: the
  // delegate is checked without a run in between.
  const auto late = VELAlertView::errorDialog();
  const auto lateListener = std::make_shared<Listener>();
  late->setOwner(screen);
  late->setDelegate(lateListener);
  late->show();
  EXPECT_EQ(lateListener->heard, (std::vector<std::string>{"gone", "cancel"}));
  ui.run(1);
  EXPECT_EQ(late->superview(), nullptr);
  // The late alert adds nothing: only the one owned by beside and nobody's are left.
  EXPECT_EQ(VELModalWindowController::sharedController().modalViewStack().size(), 2u);
}

}  // namespace
