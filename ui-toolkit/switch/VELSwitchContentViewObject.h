/*
 * Holds what a switch row needs while no view shows it: the state, whether the switch may be used,
 * an element id and who hears of changes. A view reads these when it binds the object and writes
 * the user's changes back. The delegate and the view are referenced weakly, so the object keeps
 * neither alive.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui-toolkit/content-views/VELTextContentViewObject.h"
#include "ui-toolkit/switch/VELSwitchContentViewDelegate.h"

// A forward declaration is enough for the weak link, and it keeps this header and the view's from
// including each other.
class VELSwitchContentView;

// A titled row with a switch; the user's changes go to the delegate, or else to the block.
class VELSwitchContentViewObject : public VELTextContentViewObject {
 public:
  using SwitchBlock =
      std::function<void(VELSwitchContentViewObject& object, std::int32_t elementID, bool on)>;

  // Rows with switches are not mirrored for right-to-left layouts.
  explicit VELSwitchContentViewObject(std::optional<std::string> title = std::nullopt,
                                      std::optional<std::string> subtitle = std::nullopt,
                                      std::shared_ptr<const platform::Image> image = nullptr);
  static std::shared_ptr<VELSwitchContentViewObject> switchObjectWithText(
      std::optional<std::string> text, bool on, std::int32_t elementID,
      std::weak_ptr<VELSwitchContentViewDelegate> delegate);
  static std::shared_ptr<VELSwitchContentViewObject> switchObjectWithText(
      std::optional<std::string> text, std::optional<std::string> detailText, bool on,
      std::int32_t elementID, std::weak_ptr<VELSwitchContentViewDelegate> delegate);
  static std::shared_ptr<VELSwitchContentViewObject> switchObjectWithText(
      std::optional<std::string> text, bool on, std::int32_t elementID, SwitchBlock switchBlock);
  static std::shared_ptr<VELSwitchContentViewObject> switchObjectWithText(
      std::optional<std::string> text, std::optional<std::string> detailText, bool on,
      std::int32_t elementID, SwitchBlock switchBlock);

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const VELContentViewClass& contentViewClass() const override;

  bool isOn() const { return on_; }
  // Stores the value only; a view already showing the object does not move its switch.
  // VELSwitchContentView::setOn() changes both.
  void setOn(bool on) { on_ = on; }
  bool isSwitchEnabled() const { return switchEnabled_; }
  // Also a plain store; VELSwitchContentView::setSwitchEnabled() changes the shown switch as well.
  void setSwitchEnabled(bool enabled) { switchEnabled_ = enabled; }
  // The row and its switch together.
  void setEnabled(bool enabled) override;
  // Handed to the block with each change, so one block can serve several rows and tell them apart.
  std::int32_t elementID() const { return elementID_; }
  void setElementID(std::int32_t elementID) { elementID_ = elementID; }
  // Null when no delegate was set or it is gone; the change then goes to the block.
  std::shared_ptr<VELSwitchContentViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VELSwitchContentViewDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // May be empty, and calling an empty std::function throws, so test it first.
  const SwitchBlock& switchBlock() const { return switchBlock_; }
  void setSwitchBlock(SwitchBlock block) { switchBlock_ = std::move(block); }
  // The view showing the object, while it does.
  std::shared_ptr<VELSwitchContentView> switchContentView() const {
    return switchContentView_.lock();
  }
  void setSwitchContentView(std::weak_ptr<VELSwitchContentView> view) {
    switchContentView_ = std::move(view);
  }

 private:
  bool on_ = false;
  bool switchEnabled_ = true;
  std::int32_t elementID_ = 0;
  std::weak_ptr<VELSwitchContentViewDelegate> delegate_;
  // Lives as long as the object, with all it captured; a block that captures a shared pointer to
  // its own object would keep that object alive for good.
  SwitchBlock switchBlock_;
  // Set when a view binds the object and cleared when that view is reused; it also reads as null
  // once the view is destroyed.
  std::weak_ptr<VELSwitchContentView> switchContentView_;
};
