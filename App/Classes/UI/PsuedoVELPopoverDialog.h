#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "App/Classes/UI/PsuedoVELPopoverDialogDelegate.h"
#include "platform/gfx/Rect.h"
#include "ui-toolkit/dialogs/VELModalView.h"
#include "ui-toolkit/dialogs/VELPopoverView.h"
#include "ui-toolkit/dialogs/VELPopoverViewDelegate.h"

// Any content view in an arrowed popover that points at a view, as a modal dialog of the
// toolkit. It does not dim what lies behind it, and any tap on it dismisses it. Made only with
// create(); a dialog that has gone cannot be shown again.
class PsuedoVELPopoverDialog : public VELModalView, public VELPopoverViewDelegate {
 public:
  static std::shared_ptr<PsuedoVELPopoverDialog> create(
      const std::shared_ptr<platform::View>& contentView);
  // A popover dialog has content and no target.
  template <class T = VELModalView>
  static std::shared_ptr<T> makeWithTarget(std::weak_ptr<platform::Responder> target = {}) = delete;

  void showPointingAtView(const std::shared_ptr<platform::View>& view,
                          std::uint32_t arrowDirections);
  void showPointingAtView(const std::shared_ptr<platform::View>& view, platform::Size offset,
                          std::uint32_t arrowDirections);
  // rect: in the view's coordinates.
  void showPointingAtView(const std::shared_ptr<platform::View>& view, const platform::Rect& rect,
                          std::uint32_t arrowDirections);
  // Tells the delegate at once; the popover fades out after.
  void dismiss() override;
  // Its delegate hears no cancel flag: a cancel is a plain dismissal.
  void dismissWithCancelAction(bool /*cancel*/) override { dismiss(); }

  bool shouldDimBackground() const override { return false; }
  bool shouldDismissOnRotate() const { return shouldDismissOnRotate_; }
  void setShouldDismissOnRotate(bool dismiss) { shouldDismissOnRotate_ = dismiss; }
  std::shared_ptr<PsuedoVELPopoverDialogDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PsuedoVELPopoverDialogDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // Null once the dialog has gone.
  const std::shared_ptr<VELPopoverView>& popoverView() const { return popoverView_; }
  const std::shared_ptr<platform::View>& pointingAtView() const { return pointingAtView_; }
  // Null: the popover points at the whole view.
  const platform::Rect& viewInnerRect() const { return viewInnerRect_; }
  std::uint32_t allowedDirections() const { return allowedDirections_; }

  void willRotateToInterfaceOrientation(platform::InterfaceOrientation orientation,
                                        double duration) override;
  void didRotateFromInterfaceOrientation(platform::InterfaceOrientation fromOrientation) override;
  void popoverViewDidAppear(VELPopoverView& popoverView) override;
  void popoverViewDidDisappear(VELPopoverView& popoverView) override;

 private:
  void configure(const std::shared_ptr<platform::View>& contentView);
  void openViewBasedPopover(const std::shared_ptr<platform::View>& view,
                            std::uint32_t arrowDirections, const std::function<void()>& place);
  platform::Rect innerRectInSuperview() const;
  // After a turn: aims the popover anew (without the opening's offset) and fades it in.
  void repositionAfterRotation();

  std::shared_ptr<VELPopoverView> popoverView_;
  std::shared_ptr<platform::View> pointingAtView_;
  platform::Rect viewInnerRect_ = platform::Rect::null();
  std::uint32_t allowedDirections_ = 0;
  bool shouldDismissOnRotate_ = false;
  std::weak_ptr<PsuedoVELPopoverDialogDelegate> delegate_;
};
