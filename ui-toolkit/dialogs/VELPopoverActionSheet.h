/*
 * Declares the popover form of the action sheet together with its class descriptor. The sheet is
 * both the modal view that the modal window stacks and rotates, and the delegate of the popover it
 * contains, so calls arrive from both sides. The target view, inner rectangle and arrow directions
 * given when showing are stored, because each later repositioning needs them again.
 */
#pragma once

#include <functional>
#include <memory>

#include "platform/gfx/Rect.h"
#include "ui-toolkit/dialogs/VELActionSheet.h"
#include "ui-toolkit/dialogs/VELPopoverView.h"
#include "ui-toolkit/dialogs/VELPopoverViewDelegate.h"

// Links the sheet to its parent's descriptor, so the class chain can be followed at run time;
// metadata returns the shared instance.
class VELPopoverActionSheetClass : public platform::ViewClass {
 public:
  static const VELPopoverActionSheetClass& shared();
  std::string_view name() const override { return "VELPopoverActionSheet"; }
  const platform::ViewClass* superclass() const override { return &VELActionSheetClass::shared(); }
};

// The action sheet shown as a popover pointing at a view or at a rectangle inside one. It does
// not dim the background, dismisses on a tap outside, and re-points itself after a rotation
// (or dismisses itself when asked to).
class VELPopoverActionSheet : public VELActionSheet, public VELPopoverViewDelegate {
 public:
  static std::shared_ptr<VELPopoverActionSheet> popoverActionSheet();

  const platform::ViewClass& metadata() const override {
    return VELPopoverActionSheetClass::shared();
  }

  const std::shared_ptr<VELPopoverView>& popoverView() const { return popoverView_; }
  // Held strongly from showing until the popover has disappeared, then null.
  const std::shared_ptr<platform::View>& pointingAtView() const { return pointingAtView_; }
  // Null: the whole view.
  const platform::Rect& viewInnerRect() const { return viewInnerRect_; }
  std::uint32_t allowedDirections() const { return allowedDirections_; }
  bool shouldDismissOnRotate() const { return shouldDismissOnRotate_; }
  // Read when a rotation begins and again when it ends, so it should not change in between.
  void setShouldDismissOnRotate(bool dismiss) { shouldDismissOnRotate_ = dismiss; }

  bool shouldDimBackground() const override { return false; }

  using VELActionSheet::showPointingAtView;
  void showPointingAtView(const std::shared_ptr<platform::View>& view, platform::Size offset,
                          std::uint32_t arrowDirections) override;
  void showPointingAtView(const std::shared_ptr<platform::View>& view, const platform::Rect& rect,
                          std::uint32_t arrowDirections) override;
  // Safe to repeat: a visible popover is only re-pointed, a hidden one is also animated in.
  void reposition() override;
  void revealDialog() override;
  void dismissDialog(bool forGood) override;
  void willRotateToInterfaceOrientation(platform::InterfaceOrientation orientation,
                                        double duration) override;
  void didRotateFromInterfaceOrientation(platform::InterfaceOrientation fromOrientation) override;
  void dismissWithCancelAction(bool cancel) override;

  void popoverViewDidAppear(VELPopoverView& popoverView) override;
  void popoverViewDidDisappear(VELPopoverView& popoverView) override;

 protected:
  void configureView() override;

 private:
  // Runs place synchronously, after the target is stored and with animations off; it is skipped if
  // the sheet cannot be prepared.
  void openViewBasedPopover(const std::shared_ptr<platform::View>& view,
                            std::uint32_t arrowDirections, const std::function<void()>& place);
  // Requires a target view, which it dereferences unchecked.
  platform::Rect innerRectInSuperview() const;
  void notifyDisappeared(bool cancel);

  std::shared_ptr<VELPopoverView> popoverView_;
  std::shared_ptr<platform::View> pointingAtView_;
  // In the target view's own coordinates, converted only when pointing.
  platform::Rect viewInnerRect_ = platform::Rect::null();
  std::uint32_t allowedDirections_ = 0;
  bool shouldDismissOnRotate_ = false;
};
