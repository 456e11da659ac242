/*
 * Shows a centred alert, ready-made or built button by button, and takes it away again. show
 * places the dialog, then revealDialog runs a bounce and a fade; the fade stays on the layer under
 * a key until animationDidStop, and through that key pressKey learns whether the alert has
 * appeared. Buttons get a key role when added, from which buttonForKey decides what Escape and
 * other keys press. Keyboard news shrinks the container and recentres the dialog. A dismissal for
 * good ends in removeDialog, which leaves dialogView() null.
 */
#include "ui-toolkit/dialogs/VELAlertView.h"

#include <algorithm>
#include <cmath>

#include "internal/VELDialogsSupport.h"
#include "loom/LMCore.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Screen.h"
#include "ui-toolkit/common/VELAnimationCurves.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/dialogs/VELDialogResources.h"
#include "ui-toolkit/dialogs/VELModalWindowController.h"

using namespace platform;
using vel_dialogs::resources;

namespace {

// The most buttons an alert accepts, on a pad and on a phone; addTitle drops the rest.
constexpr std::uint32_t kPadButtonCap = 5;
constexpr std::uint32_t kPhoneButtonCap = 3;
// The durations are single-precision constants widened.
const double kAlertBounceDuration = static_cast<double>(0.7f);
// Shorter than the bounce, so the alert counts as appeared after about 0.2 seconds, while the
// bounce runs on to 0.7.
const double kFadeInDuration = static_cast<double>(0.2f);

}  // namespace

const VELAlertViewClass& VELAlertViewClass::shared() {
  static const VELAlertViewClass instance;
  return instance;
}

VELAlertView::~VELAlertView() = default;

std::shared_ptr<VELAlertView> VELAlertView::dialog() {
  return makeWithTarget<VELAlertView>();
}

std::shared_ptr<VELAlertView> VELAlertView::confirmationDialog() {
  return dialog();
}

std::shared_ptr<VELAlertView> VELAlertView::infoDialog() {
  return infoDialogWithDefaultAcknowledgeAction(true);
}

std::shared_ptr<VELAlertView> VELAlertView::infoDialogWithDefaultAcknowledgeAction(
    bool acknowledge) {
  auto alert = dialog();
  if (acknowledge) {
    alert->addTitle(VELDialogResources::dialogAcknowledgeString(resources()).value_or(""),
                    VELDialogActionStyleNormal, std::string(kAcknowledgeButtonAutomationIdentifier),
                    Selector());
  }
  return alert;
}

std::shared_ptr<VELAlertView> VELAlertView::errorDialog() {
  return errorDialogWithDefaultAcknowledgeAction(true);
}

std::shared_ptr<VELAlertView> VELAlertView::errorDialogWithDefaultAcknowledgeAction(
    bool acknowledge) {
  auto alert = infoDialogWithDefaultAcknowledgeAction(acknowledge);
  alert->titleLabel()->setTextColor(VELDialogResources::dialogErrorColor());
  return alert;
}

std::shared_ptr<VELAlertView> VELAlertView::confirmationDialog(
    Selector selector, const std::string& actionTitle,
    const std::optional<std::string>& automationIdentifier, bool showsCancelButton) {
  auto alert = confirmationDialog();
  alert->addTitle(actionTitle, VELDialogActionStyleNormal, automationIdentifier,
                  std::move(selector));
  // Set while the action's button is the sole one, so the role lands on it; the cancel button
  // added next gets its own. With both, Escape cancels and other keys press nothing. Without a
  // cancel button no key presses anything.
  alert->setKeyRoles({KeyRole::Confirmation});
  if (showsCancelButton) alert->addCancelButton();
  return alert;
}

std::shared_ptr<VELAlertView> VELAlertView::confirmationDialog(
    Action action, const std::string& actionTitle,
    const std::optional<std::string>& automationIdentifier, bool showsCancelButton) {
  auto alert = confirmationDialog();
  alert->addTitle(actionTitle, VELDialogActionStyleNormal, automationIdentifier, std::move(action));
  alert->setKeyRoles({KeyRole::Confirmation});
  if (showsCancelButton) alert->addCancelButton();
  return alert;
}

std::shared_ptr<VELAlertView> VELAlertView::dialogWithRetrySelector(Selector retry,
                                                                    Selector abort) {
  auto alert = confirmationDialog();
  // The identifier gives this button the TryAgain role. Together with the cancel button below,
  // Escape aborts and another key retries.
  alert->addTitle(VELDialogResources::dialogTryAgainString(resources()).value_or(""),
                  VELDialogActionStyleNormal, std::string(kTryAgainButtonAutomationIdentifier),
                  std::move(retry));
  alert->addCancelButton(std::move(abort));
  return alert;
}

void VELAlertView::didSetUp() {
  VELModalView::didSetUp();
  const auto& dialog = dialogView();
  dialog->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin |
                              AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin);
  dialog->setShouldDrawButtonDividers(true);
  dialog->setHorizontalAlignmentForButtonsInLandscape(true);
  dialog->setNumberOfHorizontallyAlignedButtons(2);
  applyContainerShadowToLayer(dialog->layer());
  // The notification center keeps the block, so a strong reference here would keep the alert alive
  // as long as the block is registered.
  const std::weak_ptr<View> weakSelf = weak_from_this();
  const auto onKeyboard = [weakSelf](const Notification& notification) {
    if (const auto self = std::static_pointer_cast<VELAlertView>(weakSelf.lock())) {
      self->keyboardWillMove(notification);
    }
  };
  auto& center = NotificationCenter::defaultCenter();
  keyboardShowToken_ = center.addObserver(kKeyboardWillShowNotification, onKeyboard);
  keyboardHideToken_ = center.addObserver(kKeyboardWillHideNotification, onKeyboard);
}

void VELAlertView::layoutSubviews() {
  VELModalView::layoutSubviews();
  const auto& dialog = dialogView();
  if (!dialog) return;
  const Rect bounds = dialog->bounds();
  if (bounds.isEmpty()) {
    dialog->layer().setShadowPath(std::nullopt);
  } else {
    Path path;
    path.addRect(bounds);
    dialog->layer().setShadowPath(std::move(path));
  }
}

void VELAlertView::show() {
  if (!prepareToShow()) return tellDelegateItWent(true);
  // Set without animation, so the bounce and the fade play in the final place.
  View::performWithoutAnimation([this] {
    if (dialogView()) dialogView()->setFrame(frameForDialog());
  });
  revealDialog();
}

void VELAlertView::reposition() {
  if (dialogView()) dialogView()->setFrame(frameForDialog());
}

void VELAlertView::didRotateFromInterfaceOrientation(InterfaceOrientation fromOrientation) {
  reposition();
  VELModalView::didRotateFromInterfaceOrientation(fromOrientation);
}

void VELAlertView::dismiss() {
  dismissWithCancelAction(false);
}

void VELAlertView::dismissWithCancelAction(bool cancel) {
  // The modal view must outlive the delegate's calls.
  const auto keepAlive = shared_from_this();
  hadKeyboardNotifications_ = false;
  keyboardBehindAlert_ = false;
  // The delegate is normally told while the fade still runs. With VoiceOver on, dismissDialog has
  // already removed the dialog by then and dialogView() is null.
  prepareToDismiss();
  dismissDialog(true);
  tellDelegateItWent(cancel);
}

void VELAlertView::tellDelegateItWent(bool cancel) {
  if (const auto listener = delegate()) {
    listener->alertViewDidDisappear(*this);
    listener->alertViewDidDisappear(*this, cancel);
  }
}

void VELAlertView::addTitle(const std::string& title, std::shared_ptr<const Image> iconImage,
                            std::int32_t style,
                            const std::optional<std::string>& automationIdentifier,
                            const EdgeInsets& insets, bool showHorizontalDivider, Action action) {
  const std::uint32_t cap = LMDeviceIsPad() ? kPadButtonCap : kPhoneButtonCap;
  // Dropped before anything changes: a fourth button on a phone gets no view, no count and no
  // role.
  if (actionsCount_ >= cap) return;
  ++actionsCount_;
  VELModalView::addTitle(title, std::move(iconImage), style, automationIdentifier, insets,
                         showHorizontalDivider, std::move(action));
  // The first match wins. The cancel style or identifier comes first, so a destructive button with
  // the cancel identifier counts as Cancel. Other destructive buttons become Confirmation unless
  // they carry the try-again identifier, and the remaining ones stay None. A missing identifier
  // matches neither constant.
  KeyRole role = KeyRole::None;
  if (style == VELDialogActionStyleCancel ||
      automationIdentifier == kCancelButtonAutomationIdentifier) {
    role = KeyRole::Cancel;
  } else if (automationIdentifier == kTryAgainButtonAutomationIdentifier) {
    role = KeyRole::TryAgain;
  } else if (style == VELDialogActionStyleDestructive) {
    role = KeyRole::Confirmation;
  }
  // The new button is the last one until the dialog lays its buttons out.
  keyButtons_.push_back({dialogView()->actions().back().button, role});
}

// Looks the button up by address, not position, because the dialog's order need not be the order
// of adding. An expired entry locks to null and cannot match.
VELAlertView::KeyRole VELAlertView::keyRoleOf(const Button& button) const {
  for (const auto& entry : keyButtons_)
    if (entry.button.lock().get() == &button) return entry.role;
  return KeyRole::None;
}

// Roles go to the buttons in the order of adding. Surplus roles are ignored and buttons beyond the
// list keep theirs: {Confirmation} on two buttons changes just the first.
void VELAlertView::setKeyRoles(const std::vector<KeyRole>& roles) {
  for (std::size_t button = 0; button < roles.size() && button < keyButtons_.size(); ++button)
    keyButtons_[button].role = roles[button];
}

// Escape takes the cancel button or, failing that, a lone button. Another key takes a lone button,
// or try again if a cancel button stands beside it. So a single plain OK answers to both, while
// with Cancel and a destructive Delete, Escape presses Cancel and other keys press nothing.
std::shared_ptr<Button> VELAlertView::buttonForKey(Key key) const {
  if (!dialogView()) return nullptr;
  const auto& actions = dialogView()->actions();
  const auto first = [&](KeyRole role) -> std::shared_ptr<Button> {
    for (const auto& action : actions)
      if (keyRoleOf(*action.button) == role) return action.button;
    return nullptr;
  };
  const auto cancel = first(KeyRole::Cancel);
  const auto tryAgain = first(KeyRole::TryAgain);
  // A confirmation's action is never the only button a key presses.
  std::shared_ptr<Button> only;
  if (actions.size() == 1 && keyRoleOf(*actions.front().button) != KeyRole::Confirmation)
    only = actions.front().button;
  if (key == Key::Escape) return cancel ? cancel : only;
  if (only) return only;
  return tryAgain && cancel ? tryAgain : nullptr;
}

bool VELAlertView::pressKey(Key key) {
  // Not before it has appeared (a key pressed before it came would take it away unseen), nor
  // while another modal view covers it, nor once it is leaving.
  if (!hasAppeared()) return false;
  const auto stack = VELModalWindowController::sharedController().modalViewStack();
  if (stack.empty() || stack.back().get() != this) return false;
  const auto button = buttonForKey(key);
  if (!button || !button->isEnabled() || button->isHidden()) return false;
  // Sends the event a tap sends, so the button's normal action runs.
  button->sendActionsForControlEvents(ControlEventTouchUpInside);
  return true;
}

bool VELAlertView::hasAppeared() const {
  // The fade-in stays under its key until its end is handled (animationDidStop).
  const auto& dialog = dialogView();
  // A missing dialog counts as appeared too, but buttonForKey then finds no button.
  return !dialog || !dialog->layer().animationForKey(kOpacityAnimationKey);
}

void VELAlertView::addCancelButton(Selector selector) {
  addTitle(VELDialogResources::dialogCancelString(resources()).value_or(""),
           VELDialogActionStyleCancel, std::string(kCancelButtonAutomationIdentifier),
           std::move(selector));
}

void VELAlertView::setCustomContentView(std::shared_ptr<View> view) {
  const auto& area = dialogView()->extraContentView();
  // Walks a copy, since removing a subview changes the list.
  for (const auto& subview : std::vector(area->subviews())) subview->removeFromSuperview();
  if (view) area->addSubview(view);
  customContentView_ = std::move(view);
}

void VELAlertView::setOptionsModel(std::shared_ptr<LMTableViewModel> model) {
  optionsModel_ = std::move(model);
  dialogView()->tableView()->setDataSource(optionsModel_);
}

void VELAlertView::setOptionsActions(std::shared_ptr<LMTableViewActions> actions) {
  optionsActions_ = std::move(actions);
  // Linked to the dialog before it becomes the table's delegate, so the first table event finds
  // the link in place.
  if (optionsActions_) optionsActions_->forwardingTo(dialogView());
  dialogView()->tableView()->setDelegate(optionsActions_);
}

// This accessor and those below keep no copy: they go straight to the dialog's views, without a
// null check. Use them before removeDialog has cleared dialogView().
std::string VELAlertView::title() const {
  return dialogView()->titleLabel()->text();
}

void VELAlertView::setTitle(std::string title) {
  dialogView()->titleLabel()->setText(std::move(title));
}

const std::shared_ptr<Label>& VELAlertView::titleLabel() const {
  return dialogView()->titleLabel();
}

std::string VELAlertView::subtitle() const {
  return dialogView()->subtitleLabel()->text();
}

void VELAlertView::setSubtitle(std::string subtitle) {
  dialogView()->subtitleLabel()->setText(std::move(subtitle));
}

std::shared_ptr<const Image> VELAlertView::icon() const {
  return dialogView()->imageView()->image();
}

void VELAlertView::setIcon(std::shared_ptr<const Image> icon) {
  dialogView()->imageView()->setImage(std::move(icon));
}

std::optional<std::string> VELAlertView::checkboxText() const {
  return dialogView()->checkboxButton()->currentTitle();
}

void VELAlertView::setCheckboxText(std::optional<std::string> text) {
  dialogView()->checkboxButton()->setTitle(std::move(text), ControlStateNormal);
}

bool VELAlertView::isChecked() const {
  return dialogView()->checkboxButton()->isSelected();
}

void VELAlertView::setChecked(bool checked) {
  dialogView()->checkboxButton()->setSelected(checked);
}

void VELAlertView::setAttributedText(std::optional<AttributedString> text) {
  dialogView()->attributedTextLabel()->setAttributedText(std::move(text));
}

void VELAlertView::setAttributedTextAlignment(TextAlignment alignment) {
  dialogView()->attributedTextLabel()->setTextAlignment(alignment);
}

void VELAlertView::setAttributedTextLinkDidTapBlock(std::function<void(const Url&)> block) {
  dialogView()->setAttributedTextLinkDidTapBlock(std::move(block));
}

void VELAlertView::applyLink(const Url& url, TextRange range) {
  dialogView()->applyLink(url, range);
}

Rect VELAlertView::boundsForContainer() const {
  Rect container = bounds().insetBy(0, minimumVerticalMargin_);
  // The inset comes first, so the margin also remains above the keyboard. With height 480, margin
  // 10 and a keyboard of 216, the container runs from 10 to 254 and the keyboard starts at 264.
  if (keyboardPresent_) container.size.height -= keyboardHeight_;
  return container;
}

Rect VELAlertView::frameForDialog() const {
  const Rect container = boundsForContainer();
  Size size = dialogView()->sizeThatFits(bounds().size);
  size.height = std::min(size.height, container.height());
  // Rounding down keeps the centring offset whole: a dialog 275 wide in 320 is moved by 22, not
  // 22.5, which could blur its edges.
  return {container.minX() + std::floor((container.width() - size.width) / 2),
          container.minY() + std::floor((container.height() - size.height) / 2), size.width,
          size.height};
}

float VELAlertView::calculatedKeyboardHeight(const Notification& notification) {
  const auto* end = notification.userInfoValue<Rect>(kKeyboardFrameEndUserInfoKey);
  if (!end) return 0;
  // A frame with a positive top gives its height directly. Otherwise the orientation decides: in
  // landscape a frame at the origin, 162 wide and 480 high, lies along the side in unrotated
  // coordinates, so the result is 162. With no application object portrait is assumed.
  if (end->minY() > 0) return end->height();
  const auto application = Application::shared();
  const auto orientation =
      application ? application->statusBarOrientation() : InterfaceOrientation::Portrait;
  const bool portrait = orientation == InterfaceOrientation::Portrait ||
                        orientation == InterfaceOrientation::PortraitUpsideDown;
  return portrait ? end->height() : end->width();
}

void VELAlertView::keyboardWillMove(const Notification& notification) {
  // Once keyboardBehindAlert_ is set, further news is ignored until a dismissal clears it.
  if (!allowsTextInput_ || keyboardBehindAlert_) return;
  const bool willShow = notification.name() == kKeyboardWillShowNotification;
  // The first news is of a keyboard going away: it belongs to the screen behind.
  if (!hadKeyboardNotifications_ && !willShow) {
    keyboardBehindAlert_ = true;
    return;
  }
  hadKeyboardNotifications_ = true;
  const auto* curve =
      notification.userInfoValue<ViewAnimationCurve>(kKeyboardAnimationCurveUserInfoKey);
  const auto* duration = notification.userInfoValue<double>(kKeyboardAnimationDurationUserInfoKey);
  View::beginAnimations();
  View::setAnimationCurve(curve ? *curve : ViewAnimationCurve::EaseInOut);
  View::setAnimationDuration(duration ? *duration : 0);
  // Both fields have to be set before reposition, which reads them through boundsForContainer. On
  // hiding the height is still computed but not subtracted, because keyboardPresent_ is false.
  keyboardHeight_ = calculatedKeyboardHeight(notification);
  keyboardPresent_ = willShow;
  reposition();
  View::commitAnimations();
}

void VELAlertView::revealDialog() {
  const auto& dialog = dialogView();
  if (!dialog) return;
  // An earlier dismissDialog(false) may have left the alert at alpha 0.
  View::performWithoutAnimation([this] { setAlpha(1); });
  Layer& layer = dialog->layer();
  const auto bounce = KeyframeAnimation::withKeyPath("transform");
  bounce->setTimingFunction(MediaTimingFunction::named(MediaTimingFunction::Name::Linear));
  bounce->setDuration(kAlertBounceDuration);
  std::vector<AnimationValue> values;
  for (const double scale : VELAnimationCurves::bounceAnimationCurveValues()) {
    const auto factor = static_cast<float>(scale);
    // The scale is applied on top of the layer's present transform, so a dialog that is already
    // turned bounces without losing its turn.
    values.emplace_back(layer.transform().scaledBy(factor, factor, 1));
  }
  bounce->setValues(std::move(values));
  bounce->setRemovedOnCompletion(true);
  bounce->setFillMode(FillMode::Forwards);
  // Added without a key, so hasAppeared does not see it. It removes itself at the end, and the
  // layer is back at its own transform.
  layer.addAnimation(bounce);

  const auto fade = std::make_shared<BasicAnimation>("opacity");
  fade->setFromValue(0.0f);
  fade->setToValue(1.0f);
  fade->setTimingFunction(MediaTimingFunction::named(MediaTimingFunction::Name::EaseInEaseOut));
  fade->setDuration(kFadeInDuration);
  // Staying on the layer after its end is what makes hasAppeared wait for animationDidStop; with
  // true the key would vanish by itself.
  fade->setRemovedOnCompletion(false);
  fade->setFillMode(FillMode::Forwards);
  // An animation holds its delegate strongly and this one stays on the layer, so the alert is
  // wrapped in a weak delegate to avoid a cycle.
  fade->setDelegate(std::make_shared<WeakAnimationDelegate>(
      std::static_pointer_cast<VELAlertView>(shared_from_this())));
  layer.addAnimation(fade, kOpacityAnimationKey);

  // Draws the dialog as one bitmap while it animates, until animationDidStop turns this off. The
  // scale has to be the screen's, or the bitmap would look blurred.
  layer.setShouldRasterize(true);
  layer.setRasterizationScale(Screen::main()->scale());
  Accessibility::post(AccessibilityNotification::LayoutChanged,
                      dialog->accessibilityElementForVoiceOverPresentation());
}

void VELAlertView::animationDidStop(Animation& animation, bool /*finished*/) {
  const auto& dialog = dialogView();
  if (!dialog) return;
  Layer& layer = dialog->layer();
  const auto current = layer.animationForKey(kOpacityAnimationKey);
  // A later reveal puts a new fade under the same key; the end of the old one must not clean up
  // for the new one.
  if (!current || current.get() != &animation) return;
  layer.setShouldRasterize(false);
  dialog->flashScrollIndicators();
  // Set before the fade is removed, because from then on the view's own alpha is what shows.
  dialog->setAlpha(1);
  layer.removeAnimation(kOpacityAnimationKey);
}

void VELAlertView::dismissDialog(bool forGood) {
  // With VoiceOver on there is no fade, and the dialog is gone before this returns. A dismissal
  // that is not for good still fades.
  if (forGood && Accessibility::isVoiceOverRunning()) {
    removeDialog();
    return;
  }
  if (const auto& dialog = dialogView()) {
    dialog->layer().setShouldRasterize(true);
    dialog->layer().setRasterizationScale(Screen::main()->scale());
  }
  const std::weak_ptr<View> weakSelf = weak_from_this();
  View::animate(
      hideAnimationDuration(), 0, ViewAnimationOptionCurveLinear, [this] { setAlpha(0); },
      [weakSelf, forGood](bool /*finished*/) {
        const auto self = std::static_pointer_cast<VELAlertView>(weakSelf.lock());
        // With forGood false the alert stays in place at alpha 0, and revealDialog can show it
        // again.
        if (self && forGood) self->removeDialog();
      });
}

void VELAlertView::removeDialog() {
  if (const auto& dialog = dialogView()) {
    dialog->layer().setShouldRasterize(false);
    dialog->removeFromSuperview();
  }
  removeFromSuperview();
  setDialogView(nullptr);
}
