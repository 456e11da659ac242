#pragma once

#include <array>
#include <memory>
#include <optional>

#include "platform/core/Notification.h"
#include "platform/core/NotificationToken.h"
#include "platform/core/PassKey.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/ScrollView.h"
#include "ui-toolkit/common/VELScrollViewKeyboardManagerDelegate.h"

// Keeps the focused part of a scroll view visible above the on-screen keyboard: while the
// keyboard covers the scroll view its bottom inset becomes the covered height and the content
// scrolls the target view clear of the keyboard; when the keyboard goes, the inset and offset
// from before it came are restored. Nothing happens on a tablet. Main thread only.
class VELScrollViewKeyboardManager
    : public std::enable_shared_from_this<VELScrollViewKeyboardManager> {
  using PassKey = platform::PassKey<VELScrollViewKeyboardManager>;

 public:
  static constexpr float kDefaultTargetPadding = 10;

  // Observes the keyboard notifications of the default centre from any sender.
  static std::shared_ptr<VELScrollViewKeyboardManager> create(
      const std::shared_ptr<platform::ScrollView>& scrollView);
  VELScrollViewKeyboardManager(PassKey, const std::shared_ptr<platform::ScrollView>& scrollView);
  // Restores what is saved.
  ~VELScrollViewKeyboardManager();
  VELScrollViewKeyboardManager(const VELScrollViewKeyboardManager&) = delete;
  VELScrollViewKeyboardManager& operator=(const VELScrollViewKeyboardManager&) = delete;

  std::shared_ptr<platform::ScrollView> scrollView() const { return scrollView_.lock(); }
  std::shared_ptr<VELScrollViewKeyboardManagerDelegate> delegate() const {
    return delegate_.lock();
  }
  void setDelegate(std::weak_ptr<VELScrollViewKeyboardManagerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // The delegate's target, else the scroll view's first responder.
  std::shared_ptr<platform::View> viewToScroll() const;
  // The delegate's padding, else kDefaultTargetPadding.
  float targetOffset() const;

  // Saving keeps the first value until it is restored; restoring forgets it.
  void saveContentInset();
  void restoreContentInset();
  void saveContentOffset();
  void restoreContentOffset();

  // A burst of notifications within one run-loop turn is handled once, with the last one's
  // information.
  void updateScrollViewPositionWithKeyboardUserInfo(const platform::Notification::UserInfo& info);
  void delayedUpdateScrollViewPositionWithKeyboardUserInfo(
      const platform::Notification::UserInfo& info);
  // The keyboard's frame in screen space.
  void delayedUpdateScrollViewPositionWithKeyboardRect(const platform::Rect& keyboardFrame);

 private:
  void startObserving();

  std::weak_ptr<platform::ScrollView> scrollView_;
  std::weak_ptr<VELScrollViewKeyboardManagerDelegate> delegate_;
  std::optional<std::pair<platform::EdgeInsets, platform::EdgeInsets>> originalInsets_;
  std::optional<platform::Point> originalContentOffset_;
  std::array<platform::NotificationToken, 3> observers_;
  platform::TaskHandle pendingUpdate_;
};

// The scroll view's keyboard manager, kept as long as it is attached. Attachments live in one
// main-thread table keyed by the scroll view (weakly), as the scroll view has no slot for them.
std::shared_ptr<VELScrollViewKeyboardManager> vel_keyboardManager(
    const platform::ScrollView& scrollView);
// Replaces the attachment (null detaches); a manager that is no longer held goes away.
void vel_setKeyboardManager(platform::ScrollView& scrollView,
                            std::shared_ptr<VELScrollViewKeyboardManager> manager);
void vel_startHandlingKeyboardEventsWithDelegate(
    platform::ScrollView& scrollView, std::weak_ptr<VELScrollViewKeyboardManagerDelegate> delegate);
void vel_stopHandlingKeyboardEvents(platform::ScrollView& scrollView);
