#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loom/LMTableViewActions.h"
#include "loom/LMTableViewModel.h"
#include "platform/core/Notification.h"
#include "platform/core/NotificationToken.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/AnimationDelegate.h"
#include "ui-toolkit/dialogs/VELAlertViewDelegate.h"
#include "ui-toolkit/dialogs/VELModalView.h"

class VELAlertViewClass : public platform::ViewClass {
 public:
  static const VELAlertViewClass& shared();
  std::string_view name() const override { return "VELAlertView"; }
  const platform::ViewClass* superclass() const override { return &VELModalViewClass::shared(); }
};

// The toolkit's alert: a dialog centred on the screen above a dimmed background that comes in
// with a bounce and fades out. Up to three buttons (five on a pad) through the title forms, a
// row of two in landscape. With allowsTextInput it moves out of the keyboard's way. It answers
// the desktop keyboard's Escape and Return (pressKey).
class VELAlertView : public VELModalView, public platform::AnimationDelegate {
 public:
  static constexpr const char* kAcknowledgeButtonAutomationIdentifier =
      "VELDialogViewAcknowledgeButtonAutomationIdentifier";
  static constexpr const char* kTryAgainButtonAutomationIdentifier =
      "VELDialogViewTryAgainButtonAutomationIdentifier";
  static constexpr const char* kOpacityAnimationKey = "opacityAnimation";

  // Factories; each alert has no target until one is set.
  static std::shared_ptr<VELAlertView> dialog();
  static std::shared_ptr<VELAlertView> confirmationDialog();
  static std::shared_ptr<VELAlertView> infoDialog();
  // With the acknowledge button, whose press only dismisses (not as a cancel).
  static std::shared_ptr<VELAlertView> infoDialogWithDefaultAcknowledgeAction(bool acknowledge);
  static std::shared_ptr<VELAlertView> errorDialog();
  static std::shared_ptr<VELAlertView> errorDialogWithDefaultAcknowledgeAction(bool acknowledge);
  static std::shared_ptr<VELAlertView> confirmationDialog(
      Selector selector, const std::string& actionTitle,
      const std::optional<std::string>& automationIdentifier = std::nullopt,
      bool showsCancelButton = true);
  static std::shared_ptr<VELAlertView> confirmationDialog(
      Action action, const std::string& actionTitle,
      const std::optional<std::string>& automationIdentifier = std::nullopt,
      bool showsCancelButton = true);
  // Try again first, cancel second.
  static std::shared_ptr<VELAlertView> dialogWithRetrySelector(Selector retry, Selector abort);

  ~VELAlertView() override;

  const platform::ViewClass& metadata() const override { return VELAlertViewClass::shared(); }

  void show() override;
  void dismiss() override;
  void dismissWithCancelAction(bool cancel) override;
  void reposition() override;
  void revealDialog() override;
  void dismissDialog(bool forGood) override;
  void didRotateFromInterfaceOrientation(platform::InterfaceOrientation fromOrientation) override;
  using VELModalView::addTitle;
  // Drops the button silently beyond the cap.
  void addTitle(const std::string& title, std::shared_ptr<const platform::Image> iconImage,
                std::int32_t style, const std::optional<std::string>& automationIdentifier,
                const platform::EdgeInsets& insets, bool showHorizontalDivider,
                Action action) override;
  void addCancelButton(Selector selector = {});

  // What the keys press, by the buttons' roles: Escape the cancel button, else the only button;
  // Return (keypad Enter) the only button, else the try-again button offered beside a cancel one;
  // a confirmation's action never (it takes a click). A button added as a cancel (its style or
  // identifier) is Cancel, the retry factory's try again TryAgain, the confirmation factories'
  // action and a destructive one Confirmation; callers mark buttons of titles of their own.
  enum class KeyRole { None, Cancel, TryAgain, Confirmation };
  // The roles of the titled buttons from the first, in the order they were added (the dialog
  // may show them in another order); the buttons after them keep theirs.
  void setKeyRoles(const std::vector<KeyRole>& roles);
  // The button the key would press; null for none.
  std::shared_ptr<platform::Button> buttonForKey(platform::Key key) const;
  // Once this alert has appeared (its fade-in has ended) and while it is the top modal view,
  // presses the key's button as a tap does; false when it pressed none: a key pressed before is
  // dropped. A field of the alert's own takes Return before it comes here.
  bool pressKey(platform::Key key) override;

  std::uint32_t actionsCount() const { return actionsCount_; }
  bool allowsTextInput() const { return allowsTextInput_; }
  void setAllowsTextInput(bool allows) { allowsTextInput_ = allows; }
  std::shared_ptr<VELAlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VELAlertViewDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  float minimumVerticalMargin() const { return minimumVerticalMargin_; }
  void setMinimumVerticalMargin(float margin) { minimumVerticalMargin_ = margin; }
  const std::shared_ptr<platform::View>& customContentView() const { return customContentView_; }
  void setCustomContentView(std::shared_ptr<platform::View> view);
  const std::shared_ptr<LMTableViewModel>& optionsModel() const { return optionsModel_; }
  void setOptionsModel(std::shared_ptr<LMTableViewModel> model);
  const std::shared_ptr<LMTableViewActions>& optionsActions() const { return optionsActions_; }
  void setOptionsActions(std::shared_ptr<LMTableViewActions> actions);

  // Kept in the dialog view.
  std::string title() const;
  void setTitle(std::string title);
  const std::shared_ptr<platform::Label>& titleLabel() const;
  std::string subtitle() const;
  void setSubtitle(std::string subtitle);
  std::shared_ptr<const platform::Image> icon() const;
  void setIcon(std::shared_ptr<const platform::Image> icon);
  std::optional<std::string> checkboxText() const;
  void setCheckboxText(std::optional<std::string> text);
  bool isChecked() const;
  void setChecked(bool checked);
  void setAttributedText(std::optional<platform::AttributedString> text);
  void setAttributedTextAlignment(platform::TextAlignment alignment);
  void setAttributedTextLinkDidTapBlock(std::function<void(const platform::Url&)> block);
  void applyLink(const platform::Url& url, platform::TextRange range);

  platform::Rect boundsForContainer() const;
  platform::Rect frameForDialog() const;
  float keyboardHeight() const { return keyboardHeight_; }
  bool isKeyboardPresent() const { return keyboardPresent_; }
  static float calculatedKeyboardHeight(const platform::Notification& notification);

  void layoutSubviews() override;
  void animationDidStop(platform::Animation& animation, bool finished) override;

 protected:
  void didSetUp() override;

 private:
  void keyboardWillMove(const platform::Notification& notification);
  void removeDialog();
  void tellDelegateItWent(bool cancel);
  KeyRole keyRoleOf(const platform::Button& button) const;
  // The last reveal's fade-in has ended.
  bool hasAppeared() const;

  std::uint32_t actionsCount_ = 0;
  struct KeyButton {
    std::weak_ptr<platform::Button> button;
    KeyRole role = KeyRole::None;
  };
  // The titled buttons in the order added; any other button is None.
  std::vector<KeyButton> keyButtons_;
  float keyboardHeight_ = 0;
  bool keyboardPresent_ = false;
  bool hadKeyboardNotifications_ = false;
  bool keyboardBehindAlert_ = false;
  bool allowsTextInput_ = false;
  std::weak_ptr<VELAlertViewDelegate> delegate_;
  std::shared_ptr<platform::View> customContentView_;
  float minimumVerticalMargin_ = 20;
  std::shared_ptr<LMTableViewModel> optionsModel_;
  std::shared_ptr<LMTableViewActions> optionsActions_;
  platform::NotificationToken keyboardShowToken_;
  platform::NotificationToken keyboardHideToken_;
};
