/*
 * Implements the transparent backdrop that holds a dialog card and ties its life to buttons,
 * background taps, the application going to the background and the owning screen. The many
 * addTitle and addButton forms fill in defaults and funnel into a few primitives, with selectors
 * first turned into closures. A press goes through answerPress(), which runs the caller's closure
 * and then asks for dismissal. Showing and dismissing are virtual: a subclass calls
 * prepareToShow() before it shows and prepareToDismiss() before it hides. Closures stored below
 * the view capture it weakly, since a strong capture would form a cycle.
 */
#include "ui-toolkit/dialogs/VELModalView.h"

#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "ui-toolkit/dialogs/VELModalWindowController.h"

using namespace platform;

// The local static is built on the first call, once even with several threads, and its address
// stays valid for the pointers handed out by superclass().
const VELModalViewClass& VELModalViewClass::shared() {
  static const VELModalViewClass instance;
  return instance;
}

// Uses the root view's bounds, not its frame, so the origin is in that view's own coordinates.
// Without a key window or root controller the result is an empty rectangle.
Rect VELModalView::initialFrame() {
  const auto window = Window::keyWindow();
  const auto root = window ? window->rootViewController() : nullptr;
  return root ? root->view()->bounds() : Rect{};
}

VELModalView::~VELModalView() = default;

// The base set-up runs first because bounds() below depends on the frame it receives. The card
// starts as large as the backdrop and is shrunk later by sizeToFitWithDialog().
void VELModalView::setUp(const Rect& frame) {
  View::setUp(frame);
  // Keeps the backdrop covering its parent when the parent changes size, for example on rotation.
  setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  dialogView_ = View::make<VELDialogView>(bounds());
  applyContainerShadowToLayer(dialogView_->layer());
  addSubview(dialogView_);
  // Tells assistive technology to ignore the sibling views behind the dialog while it is up.
  setAccessibilityViewIsModal(true);
}

// Needs the view to be owned by a shared pointer already: shared_from_this() throws otherwise,
// which is why views come from View::make and not from a plain constructor call.
void VELModalView::didSetUp() {
  View::didSetUp();
  tapRecognizer_ = std::make_shared<TapGestureRecognizer>();
  // The view owns the recognizer and the recognizer owns this closure, so a strong capture would
  // keep all three alive forever.
  const std::weak_ptr<View> weakSelf = weak_from_this();
  tapRecognizer_->addAction([weakSelf](GestureRecognizer& recognizer) {
    const auto self = std::static_pointer_cast<VELModalView>(weakSelf.lock());
    // Other states of the gesture are ignored, so one tap gives one call.
    if (self && recognizer.state() == kGestureRecognizerStateRecognized) self->didTapBackground();
  });
  // As delegate, the view can refuse touches that land on the card, in
  // gestureRecognizerShouldReceiveTouch().
  tapRecognizer_->setDelegate(std::static_pointer_cast<VELModalView>(shared_from_this()));
  addGestureRecognizer(tapRecognizer_);
}

// Pairs with didRotateFromInterfaceOrientation(): an opacity of 0.1 is saved, set to 0 for the
// turn, then put back. A second call before the matching end would save the 0 instead.
void VELModalView::willRotateToInterfaceOrientation(InterfaceOrientation /*orientation*/,
                                                    double /*duration*/) {
  if (!dialogView_) return;
  // No shadow while the frame animates.
  cachedShadowOpacity_ = dialogView_->layer().shadowOpacity();
  dialogView_->layer().setShadowOpacity(0);
}

void VELModalView::didRotateFromInterfaceOrientation(InterfaceOrientation /*fromOrientation*/) {
  if (!dialogView_) return;
  dialogView_->layer().setShadowOpacity(cachedShadowOpacity_);
  dialogView_->flashScrollIndicators();
}

// The token is all that is kept of the observation. Turning the option off clears it, and turning
// it on twice still leaves one, because the assignment replaces the earlier token.
void VELModalView::setShouldDismissOnApplicationBackground(bool dismiss) {
  if (!dismiss) {
    backgroundToken_ = {};
    return;
  }
  const std::weak_ptr<View> weakSelf = weak_from_this();
  backgroundToken_ = NotificationCenter::defaultCenter().addObserver(
      kApplicationDidEnterBackgroundNotification, [weakSelf](const Notification&) {
        const auto self = std::static_pointer_cast<VELModalView>(weakSelf.lock());
        // Leaving the application counts as a cancel. The call is virtual, and the base version
        // does nothing, so the effect comes from the subclass.
        if (self) self->dismissWithCancelAction(true);
      });
}

// Static, so that the same shadow can be given to another layer, such as that of a card set
// through setDialogView().
void VELModalView::applyContainerShadowToLayer(Layer& layer) {
  layer.setShadowRadius(8);
  layer.setShadowOffset({0, 2});
  layer.setShadowOpacity(0.1f);
}

// The null image is spelled with its type because a bare nullptr could also match the overload
// taking an optional identifier.
void VELModalView::addTitle(const std::string& title, Selector selector) {
  addTitle(title, std::shared_ptr<const Image>(), std::move(selector));
}

void VELModalView::addTitle(const std::string& title, std::shared_ptr<const Image> iconImage,
                            Selector selector) {
  addTitle(title, std::move(iconImage), VELDialogActionStyleNormal, std::nullopt,
           std::move(selector));
}

void VELModalView::addTitle(const std::string& title,
                            const std::optional<std::string>& automationIdentifier,
                            Selector selector) {
  addTitle(title, nullptr, VELDialogActionStyleNormal, automationIdentifier, std::move(selector));
}

void VELModalView::addTitle(const std::string& title, std::shared_ptr<const Image> iconImage,
                            const std::optional<std::string>& automationIdentifier,
                            Selector selector) {
  addTitle(title, std::move(iconImage), VELDialogActionStyleNormal, automationIdentifier,
           std::move(selector));
}

void VELModalView::addTitle(const std::string& title, std::int32_t style,
                            const std::optional<std::string>& automationIdentifier,
                            Selector selector) {
  addTitle(title, nullptr, style, automationIdentifier, std::move(selector));
}

// Adds an empty user object and goes on to the selector primitive; the target's method then
// receives a null pointer for it.
void VELModalView::addTitle(const std::string& title, std::shared_ptr<const Image> iconImage,
                            std::int32_t style,
                            const std::optional<std::string>& automationIdentifier,
                            Selector selector) {
  addTitle(title, std::move(iconImage), style, automationIdentifier, std::shared_ptr<void>(),
           std::move(selector));
}

void VELModalView::addTitleWithUserObject(const std::string& title,
                                          std::shared_ptr<void> userObject, Selector selector) {
  addTitle(title, nullptr, VELDialogActionStyleNormal, std::nullopt, std::move(userObject),
           std::move(selector));
}

// Supplies the standard cancel identifier, and it is this identifier that later makes the press
// dismiss as a cancel.
void VELModalView::addTitleWithCancelSelector(const std::string& title, Selector selector) {
  addTitleWithCancelSelector(title, std::string(kCancelButtonAutomationIdentifier),
                             std::move(selector));
}

// Virtual, and the short form above calls it, so one override covers both.
void VELModalView::addTitleWithCancelSelector(
    const std::string& title, const std::optional<std::string>& automationIdentifier,
    Selector selector) {
  addTitle(title, nullptr, VELDialogActionStyleCancel, automationIdentifier, std::move(selector));
}

// Destructive buttons get no identifier by default, so their press dismisses with the cancel flag
// false.
void VELModalView::addTitleWithDestructiveSelector(const std::string& title, Selector selector) {
  addTitleWithDestructiveSelector(title, std::nullopt, std::move(selector));
}

void VELModalView::addTitleWithDestructiveSelector(
    const std::string& title, const std::optional<std::string>& automationIdentifier,
    Selector selector) {
  addTitle(title, nullptr, VELDialogActionStyleDestructive, automationIdentifier,
           std::move(selector));
}

// Wraps the selector in a closure and joins the action forms. An override of the virtual action
// form therefore sees selector buttons too.
void VELModalView::addTitle(const std::string& title, std::shared_ptr<const Image> iconImage,
                            std::int32_t style,
                            const std::optional<std::string>& automationIdentifier,
                            std::shared_ptr<void> userObject, Selector selector) {
  addTitle(title, std::move(iconImage), style, automationIdentifier,
           selectorAction(std::move(selector), std::move(userObject)));
}

// Looks the target up when the button is pressed, so setTarget() may come after the buttons are
// added. If the view or target is gone, the selector is empty, or the target does not answer it,
// the closure does nothing; a living view is still dismissed afterwards by answerPress().
VELModalView::Action VELModalView::selectorAction(Selector selector,
                                                  std::shared_ptr<void> userObject) {
  const std::weak_ptr<View> weakSelf = weak_from_this();
  // The user object is held strongly for as long as the button's closure exists. One that itself
  // holds this view strongly would keep the view alive.
  return [weakSelf, selector = std::move(selector), userObject = std::move(userObject)] {
    const auto self = std::static_pointer_cast<VELModalView>(weakSelf.lock());
    if (!self || !selector) return;
    // The local shared pointer keeps the target alive until the call returns, even if the method
    // drops the last other reference.
    const auto target = self->target();
    if (target && selector.isAnsweredBy(*target)) selector.send(*target, *self, userObject);
  };
}

void VELModalView::addTitle(const std::string& title, Action action) {
  addTitle(title, std::shared_ptr<const Image>(), std::move(action));
}

void VELModalView::addTitle(const std::string& title, std::shared_ptr<const Image> iconImage,
                            Action action) {
  addTitle(title, std::move(iconImage), VELDialogActionStyleNormal, std::nullopt,
           std::move(action));
}

void VELModalView::addTitle(const std::string& title,
                            const std::optional<std::string>& automationIdentifier, Action action) {
  addTitle(title, nullptr, VELDialogActionStyleNormal, automationIdentifier, std::move(action));
}

void VELModalView::addTitle(const std::string& title, std::shared_ptr<const Image> iconImage,
                            const std::optional<std::string>& automationIdentifier, Action action) {
  addTitle(title, std::move(iconImage), VELDialogActionStyleNormal, automationIdentifier,
           std::move(action));
}

void VELModalView::addTitle(const std::string& title, std::int32_t style,
                            const std::optional<std::string>& automationIdentifier, Action action) {
  addTitle(title, nullptr, style, automationIdentifier, std::move(action));
}

// Fills in zero insets and a divider, then calls the title primitive. Both are virtual, so a
// subclass that overrides the two must not add the same button twice.
void VELModalView::addTitle(const std::string& title, std::shared_ptr<const Image> iconImage,
                            std::int32_t style,
                            const std::optional<std::string>& automationIdentifier, Action action) {
  addTitle(title, std::move(iconImage), style, automationIdentifier, EdgeInsets{}, true,
           std::move(action));
}

// The action twin of addTitleWithCancelSelector(): the default identifier marks the press as a
// cancel.
void VELModalView::addTitleWithCancelAction(const std::string& title, Action action) {
  addTitleWithCancelAction(title, std::string(kCancelButtonAutomationIdentifier),
                           std::move(action));
}

void VELModalView::addTitleWithCancelAction(const std::string& title,
                                            const std::optional<std::string>& automationIdentifier,
                                            Action action) {
  addTitle(title, nullptr, VELDialogActionStyleCancel, automationIdentifier, std::move(action));
}

void VELModalView::addTitleWithDestructiveAction(const std::string& title, Action action) {
  addTitleWithDestructiveAction(title, std::nullopt, std::move(action));
}

void VELModalView::addTitleWithDestructiveAction(
    const std::string& title, const std::optional<std::string>& automationIdentifier,
    Action action) {
  addTitle(title, nullptr, VELDialogActionStyleDestructive, automationIdentifier,
           std::move(action));
}

// Registers the button with the card and adds dismissal to its press. The card must be set, as it
// is used at once.
void VELModalView::addTitle(const std::string& title, std::shared_ptr<const Image> iconImage,
                            std::int32_t style,
                            const std::optional<std::string>& automationIdentifier,
                            const EdgeInsets& insets, bool showHorizontalDivider, Action action) {
  // The identifier decides, not the style: with the standard cancel identifier the press dismisses
  // with true, with nullopt or another string it dismisses with false, even for a button in the
  // cancel style. The value is fixed now and copied into the closure.
  const bool cancel = automationIdentifier == kCancelButtonAutomationIdentifier;
  const std::weak_ptr<View> weakSelf = weak_from_this();
  dialogView_->addTitle(title, std::move(iconImage), style, automationIdentifier, insets,
                        showHorizontalDivider, [weakSelf, cancel, action = std::move(action)] {
                          // The caller's action stays a separate argument so that it runs before
                          // the dismissal and while the press is being counted.
                          answerPress(weakSelf, action, [cancel](VELModalView& self) {
                            self.dismissWithCancelAction(cancel);
                          });
                        });
}

// Calls dismiss() rather than dismissWithCancelAction(false), so a subclass has to give both of
// them a meaning.
void VELModalView::addButton(const std::shared_ptr<Button>& button, Action action) {
  const std::weak_ptr<View> weakSelf = weak_from_this();
  dialogView_->addButton(
      button, VELDialogActionStyleCustomButton, [weakSelf, action = std::move(action)] {
        answerPress(weakSelf, action, [](VELModalView& self) { self.dismiss(); });
      });
}

// The strong pointer keeps the view alive through the action, even if the action drops the last
// outside reference. Static with a weak argument, so it also works when the view is already gone:
// then the action runs alone and there is nothing to dismiss.
void VELModalView::answerPress(const std::weak_ptr<View>& weakSelf, const Action& action,
                               const std::function<void(VELModalView&)>& dismissal) {
  if (const auto self = std::static_pointer_cast<VELModalView>(weakSelf.lock())) {
    // Raised while the action runs so that the owner's callback in prepareToShow() holds back. Say
    // a press closes the owning screen: the count is 1, the callback skips its cancel, and the
    // press then dismisses with its own flag. A count instead of a flag lets presses nest: 1, 2,
    // 1, 0.
    ++self->answeringPresses_;
    if (action) action();
    --self->answeringPresses_;
    // Comes after the count has dropped, so during an outermost press isAnsweringPress() is
    // already false when the dismissal runs.
    dismissal(*self);
    return;
  }
  if (action) action();
}

void VELModalView::addButton(const std::shared_ptr<Button>& button, Selector selector) {
  addButton(button, std::shared_ptr<void>(), std::move(selector));
}

// Turns the selector into a closure and uses the action form, so the press is answered in the same
// order and ends in dismiss().
void VELModalView::addButton(const std::shared_ptr<Button>& button,
                             std::shared_ptr<void> userObject, Selector selector) {
  addButton(button, selectorAction(std::move(selector), std::move(userObject)));
}

// An explicitly set owner wins while it is alive; once it has expired the search falls back to the
// target. The walk starts at the target itself and climbs the responder chain: for a label inside
// a screen's view it passes the views and returns the first view controller it meets. Null means
// no target or no controller on the way.
std::shared_ptr<ViewController> VELModalView::owner() const {
  if (const auto owner = owner_.lock()) return owner;
  for (auto responder = target(); responder; responder = responder->nextResponder())
    if (auto screen = std::dynamic_pointer_cast<ViewController>(responder)) return screen;
  return nullptr;
}

// Returns false before anything is registered or presented, so the caller has nothing to undo.
// Having no owner is not a failure: the view is then shown without being tied to a screen.
bool VELModalView::prepareToShow() {
  const auto screen = owner();
  if (screen && !screen->isInWindowHierarchy()) return false;
  const auto self = std::static_pointer_cast<VELModalView>(shared_from_this());
  if (screen) {
    // The view stores the returned handle, so the callback captures it weakly to avoid a cycle. It
    // cancels only a view that still exists, is not in the middle of a press and is still shown,
    // which prevents a second dismissal.
    keptByOwner_ = screen->keepAlongside([weakSelf = std::weak_ptr<VELModalView>(self)] {
      const auto modal = weakSelf.lock();
      // One whose button is being pressed goes with that press.
      if (modal && !modal->isAnsweringPress() &&
          VELModalWindowController::sharedController().isShown(modal))
        modal->dismissWithCancelAction(true);
    });
  }
  VELModalWindowController::sharedController().presentModal(self);
  return true;
}

// The tie to the owner goes first, so that the screen's end cannot ask for another cancel while
// this dismissal is under way.
void VELModalView::prepareToDismiss() {
  keptByOwner_.reset();
  if (dialogView_) {
    // Both are cleared before the view leaves the window, so the table stops asking the caller's
    // objects for rows they may no longer be able to supply.
    dialogView_->tableView()->setDataSource({});
    dialogView_->tableView()->setDelegate({});
  }
  // Passes a shared pointer to itself, which also keeps the view alive for the length of the call.
  VELModalWindowController::sharedController().dismissModal(
      std::static_pointer_cast<VELModalView>(shared_from_this()));
}

// The backdrop is sized before the card inside it; a missing card is skipped.
void VELModalView::sizeToFitWithDialog() {
  sizeToFit();
  if (dialogView_) dialogView_->sizeToFit();
}

std::optional<bool> VELModalView::gestureRecognizerShouldReceiveTouch(
    GestureRecognizer& /*recognizer*/, const Touch& touch) {
  // Taps on the dialog itself never reach the background recognizer.
  if (!dialogView_) return true;
  // Both sides use the card's own coordinates, so its position on the backdrop does not matter.
  // With a card 288 wide and 200 high, a touch at (10, 10) is inside and gives false, while one at
  // (-5, 10) is outside and gives true.
  return !dialogView_->bounds().contains(touch.locationInView(dialogView_.get()));
}

// Off unless setShouldDismissOnBackgroundTap(true) was called; the flag is read at each tap, so it
// can change while the dialog is up. The dismissal counts as a cancel.
void VELModalView::didTapBackground() {
  if (dismissOnBackgroundTap_) dismissWithCancelAction(true);
}
