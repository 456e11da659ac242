#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "loom/LMSelector.h"
#include "platform/core/NotificationToken.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/KeyPress.h"
#include "platform/ui/PlatformProfile.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/dialogs/VELDialogView.h"

class VELModalViewClass : public platform::ViewClass {
 public:
  static const VELModalViewClass& shared();
  std::string_view name() const override { return "VELModalView"; }
  const platform::ViewClass* superclass() const override { return &platform::ViewClass::shared(); }
};

// A full-screen transparent view holding one dialog view, shown on the modal window. Every
// button press runs the caller's action and then dismisses the modal view, as a cancel only for
// the cancel button. Subclasses override the showing and hiding operations and may answer keys
// (here none is taken).
class VELModalView : public platform::View,
                     public platform::GestureRecognizerDelegate,
                     public platform::KeyResponder {
 public:
  using Action = std::function<void()>;
  // A method of the target taking the modal view and, when one was given, the user object.
  using Selector = LMSelector<VELModalView&, const std::shared_ptr<void>&>;

  static constexpr const char* kCancelButtonAutomationIdentifier =
      "VELDialogViewCancelButtonAutomationIdentifier";

  // Framed to the key window's root view (zero without one); the target is held weakly.
  template <class T = VELModalView>
  static std::shared_ptr<T> makeWithTarget(std::weak_ptr<platform::Responder> target = {}) {
    auto view = View::make<T>(initialFrame());
    view->setTarget(std::move(target));
    return view;
  }

  ~VELModalView() override;

  const platform::ViewClass& metadata() const override { return VELModalViewClass::shared(); }

  // The operations subclasses override. Here the showing and hiding ones do nothing.
  virtual void willRotateToInterfaceOrientation(platform::InterfaceOrientation orientation,
                                                double duration);
  virtual void didRotateFromInterfaceOrientation(platform::InterfaceOrientation fromOrientation);
  virtual void willAnimateRotationToInterfaceOrientation(
      platform::InterfaceOrientation /*orientation*/, double /*duration*/) {}
  virtual void show() {}
  virtual void dismiss() {}
  virtual void dismissWithCancelAction(bool /*cancel*/) {}
  virtual void reposition() {}
  // True: the dialog leaves for good; false: it hides under a newer modal view.
  virtual void dismissDialog(bool /*forGood*/) {}
  virtual void revealDialog() {}
  virtual bool shouldDimBackground() const { return true; }
  virtual double showAnimationDuration() const { return 0.3; }
  virtual double hideAnimationDuration() const { return 0.3; }
  bool pressKey(platform::Key /*key*/) override { return false; }

  std::shared_ptr<platform::Responder> target() const { return target_.lock(); }
  void setTarget(std::weak_ptr<platform::Responder> target) { target_ = std::move(target); }
  // The screen the modal view belongs to: the one set, else the target's screen (the target, or
  // the screen of a view). It shows only while that screen is in its window hierarchy (on show,
  // or covered by a screen pushed or presented over it), and goes with it as a cancel once it
  // has left for good.
  std::shared_ptr<platform::ViewController> owner() const;
  void setOwner(std::weak_ptr<platform::ViewController> owner) { owner_ = std::move(owner); }
  const std::shared_ptr<void>& userObject() const { return userObject_; }
  void setUserObject(std::shared_ptr<void> object) { userObject_ = std::move(object); }
  bool shouldDismissOnBackgroundTap() const { return dismissOnBackgroundTap_; }
  void setShouldDismissOnBackgroundTap(bool dismiss) { dismissOnBackgroundTap_ = dismiss; }
  void setShouldDismissOnApplicationBackground(bool dismiss);
  const std::shared_ptr<VELDialogView>& dialogView() const { return dialogView_; }
  void setDialogView(std::shared_ptr<VELDialogView> dialogView) {
    dialogView_ = std::move(dialogView);
  }
  const std::shared_ptr<platform::TapGestureRecognizer>& tapRecognizer() const {
    return tapRecognizer_;
  }

  static void applyContainerShadowToLayer(platform::Layer& layer);

  // Selector forms: the selector goes to the target at the time of the press.
  void addTitle(const std::string& title, Selector selector);
  void addTitle(const std::string& title, std::shared_ptr<const platform::Image> iconImage,
                Selector selector);
  void addTitle(const std::string& title, const std::optional<std::string>& automationIdentifier,
                Selector selector);
  void addTitle(const std::string& title, std::shared_ptr<const platform::Image> iconImage,
                const std::optional<std::string>& automationIdentifier, Selector selector);
  void addTitle(const std::string& title, std::int32_t style,
                const std::optional<std::string>& automationIdentifier, Selector selector);
  void addTitle(const std::string& title, std::shared_ptr<const platform::Image> iconImage,
                std::int32_t style, const std::optional<std::string>& automationIdentifier,
                Selector selector);
  void addTitleWithUserObject(const std::string& title, std::shared_ptr<void> userObject,
                              Selector selector);
  void addTitleWithCancelSelector(const std::string& title, Selector selector);
  virtual void addTitleWithCancelSelector(const std::string& title,
                                          const std::optional<std::string>& automationIdentifier,
                                          Selector selector);
  void addTitleWithDestructiveSelector(const std::string& title, Selector selector);
  virtual void addTitleWithDestructiveSelector(
      const std::string& title, const std::optional<std::string>& automationIdentifier,
      Selector selector);
  // The selector primitive.
  void addTitle(const std::string& title, std::shared_ptr<const platform::Image> iconImage,
                std::int32_t style, const std::optional<std::string>& automationIdentifier,
                std::shared_ptr<void> userObject, Selector selector);

  // Action forms.
  void addTitle(const std::string& title, Action action);
  void addTitle(const std::string& title, std::shared_ptr<const platform::Image> iconImage,
                Action action);
  void addTitle(const std::string& title, const std::optional<std::string>& automationIdentifier,
                Action action);
  void addTitle(const std::string& title, std::shared_ptr<const platform::Image> iconImage,
                const std::optional<std::string>& automationIdentifier, Action action);
  void addTitle(const std::string& title, std::int32_t style,
                const std::optional<std::string>& automationIdentifier, Action action);
  // Every titled action form ends here.
  virtual void addTitle(const std::string& title, std::shared_ptr<const platform::Image> iconImage,
                        std::int32_t style, const std::optional<std::string>& automationIdentifier,
                        Action action);
  void addTitleWithCancelAction(const std::string& title, Action action);
  virtual void addTitleWithCancelAction(const std::string& title,
                                        const std::optional<std::string>& automationIdentifier,
                                        Action action);
  void addTitleWithDestructiveAction(const std::string& title, Action action);
  virtual void addTitleWithDestructiveAction(const std::string& title,
                                             const std::optional<std::string>& automationIdentifier,
                                             Action action);
  // The title primitive, which subclasses override and call through.
  virtual void addTitle(const std::string& title, std::shared_ptr<const platform::Image> iconImage,
                        std::int32_t style, const std::optional<std::string>& automationIdentifier,
                        const platform::EdgeInsets& insets, bool showHorizontalDivider,
                        Action action);

  // A caller-made button: its press runs the action, then dismisses (not as a cancel).
  void addButton(const std::shared_ptr<platform::Button>& button, Action action);
  void addButton(const std::shared_ptr<platform::Button>& button, Selector selector);
  void addButton(const std::shared_ptr<platform::Button>& button, std::shared_ptr<void> userObject,
                 Selector selector);

  // True while a press of one of its buttons runs the caller's action: the press dismisses the
  // modal view next, with its own cancel flag.
  bool isAnsweringPress() const { return answeringPresses_ > 0; }

  // Puts the modal view on the modal window; subclasses call it first in show(). Where it
  // returns false the screen the modal view belongs to has gone: they show nothing and tell
  // their listeners it went as a cancel, as when that screen goes while it shows.
  [[nodiscard]] bool prepareToShow();
  // Detaches the dialog's table and takes the modal view off the modal window; subclasses call
  // it first in dismissWithCancelAction().
  void prepareToDismiss();
  void sizeToFitWithDialog();

  std::optional<bool> gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
                                                          const platform::Touch& touch) override;
  void setUp(const platform::Rect& frame) override;

 protected:
  void didSetUp() override;
  float cachedDialogShadowOpacity() const { return cachedShadowOpacity_; }

 private:
  static platform::Rect initialFrame();
  Action selectorAction(Selector selector, std::shared_ptr<void> userObject);
  void didTapBackground();
  // Runs the caller's action of a press, then dismisses as the press asks.
  static void answerPress(const std::weak_ptr<View>& weakSelf, const Action& action,
                          const std::function<void(VELModalView&)>& dismissal);

  float cachedShadowOpacity_ = 0;
  std::shared_ptr<platform::TapGestureRecognizer> tapRecognizer_;
  bool dismissOnBackgroundTap_ = false;
  std::weak_ptr<platform::Responder> target_;
  std::weak_ptr<platform::ViewController> owner_;
  // Kept by the owner while the modal view shows: its end cancels the modal view.
  std::shared_ptr<void> keptByOwner_;
  std::shared_ptr<void> userObject_;
  std::shared_ptr<VELDialogView> dialogView_;
  platform::NotificationToken backgroundToken_;
  int answeringPresses_ = 0;
};
