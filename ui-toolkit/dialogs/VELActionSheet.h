#pragma once

#include <memory>
#include <optional>
#include <string>

#include "loom/LMSnapshotRotationDelegate.h"
#include "platform/gfx/Size.h"
#include "ui-toolkit/dialogs/VELActionSheetDelegate.h"
#include "ui-toolkit/dialogs/VELModalView.h"
#include "ui-toolkit/dialogs/VELModalViewAction.h"

class VELActionSheetClass : public platform::ViewClass {
 public:
  static const VELActionSheetClass& shared();
  std::string_view name() const override { return "VELActionSheet"; }
  const platform::ViewClass* superclass() const override { return &VELModalViewClass::shared(); }
};

// The toolkit's action sheet: a full-width dialog that slides up from the bottom edge with an
// optional message, left-aligned wrapping buttons and normally a cancel button at the end. A
// tap outside cancels it. The last button added is held back until the next one or show, so
// that the margin below the list lands on the last button before the cancel one.
class VELActionSheet : public VELModalView, public LMSnapshotRotationDelegate {
 public:
  // Arrow directions of a pointing sheet.
  enum ArrowDirection : std::uint32_t {
    ArrowDirectionUp = 1,
    ArrowDirectionDown = 2,
    ArrowDirectionLeft = 4,
    ArrowDirectionRight = 8,
    ArrowDirectionAny = 15,
  };

  static std::shared_ptr<VELActionSheet> actionSheet();

  const platform::ViewClass& metadata() const override { return VELActionSheetClass::shared(); }

  std::shared_ptr<VELActionSheetDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VELActionSheetDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  float actionButtonsVerticalMargin() const { return actionButtonsVerticalMargin_; }
  // 0 turns holding back off.
  void setActionButtonsVerticalMargin(float margin) { actionButtonsVerticalMargin_ = margin; }
  const std::optional<VELModalViewAction>& lastAddedAction() const { return lastAddedAction_; }

  void addMessage(std::string message);

  using VELModalView::addTitle;
  using VELModalView::addTitleWithCancelAction;
  using VELModalView::addTitleWithCancelSelector;
  using VELModalView::addTitleWithDestructiveAction;
  using VELModalView::addTitleWithDestructiveSelector;
  // These carry the sheet's cancel and delete icons.
  void addTitleWithCancelSelector(const std::string& title,
                                  const std::optional<std::string>& automationIdentifier,
                                  Selector selector) override;
  void addTitleWithCancelAction(const std::string& title,
                                const std::optional<std::string>& automationIdentifier,
                                Action action) override;
  void addTitleWithDestructiveSelector(const std::string& title,
                                       const std::optional<std::string>& automationIdentifier,
                                       Selector selector) override;
  void addTitleWithDestructiveAction(const std::string& title,
                                     const std::optional<std::string>& automationIdentifier,
                                     Action action) override;
  // Holds the button back (see the class comment).
  void addTitle(const std::string& title, std::shared_ptr<const platform::Image> iconImage,
                std::int32_t style, const std::optional<std::string>& automationIdentifier,
                Action action) override;
  // Adds at once; only the cancel button gets a line above it.
  void addTitle(const std::string& title, std::shared_ptr<const platform::Image> iconImage,
                std::int32_t style, const std::optional<std::string>& automationIdentifier,
                const platform::EdgeInsets& insets, Action action);

  void show() override;
  virtual void showWithCancelButton(bool withCancelButton);
  void showPointingAtView(const std::shared_ptr<platform::View>& view,
                          std::uint32_t arrowDirections);
  // Here the anchor is not used: the sheet rises from the bottom without a cancel button.
  virtual void showPointingAtView(const std::shared_ptr<platform::View>& view,
                                  platform::Size offset, std::uint32_t arrowDirections);
  virtual void showPointingAtView(const std::shared_ptr<platform::View>& view,
                                  const platform::Rect& rect, std::uint32_t arrowDirections);
  void dismiss() override;
  void dismissWithCancelAction(bool cancel) override;
  void reposition() override;
  void revealDialog() override;
  void dismissDialog(bool forGood) override;

  virtual platform::Rect boundsForContainer() const;
  virtual platform::Rect frameForOffscreenDialog() const;
  virtual platform::Rect frameForOnscreenDialog() const;

  void layoutSubviews() override;

  // A snapshot rotation turns the dialog within the sheet.
  std::shared_ptr<platform::View> containerViewForSnapshotRotation(
      LMSnapshotRotation& rotation) override;
  std::shared_ptr<platform::View> rotatingViewForSnapshotRotation(
      LMSnapshotRotation& rotation) override;

 protected:
  void didSetUp() override;
  virtual void configureView();
  void clearLastAddedAction() { lastAddedAction_.reset(); }

 private:
  void tellDelegateItWent(bool cancel);
  void addHeldBackAction(const VELModalViewAction& action, const platform::EdgeInsets& insets);

  std::optional<VELModalViewAction> lastAddedAction_;
  std::weak_ptr<VELActionSheetDelegate> delegate_;
  float actionButtonsVerticalMargin_ = 8;
};
