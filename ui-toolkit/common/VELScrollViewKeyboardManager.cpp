/*
 * Turns keyboard notifications into inset and offset changes on one scroll view. A notification
 * posts a task to the main run loop; the task works out whether the keyboard's end frame shows in
 * the window and, inside one animation, either makes room for it or restores the saved state.
 * Saving has to come before the first change, as the saved values are what a hide or the
 * destructor puts back. The free functions at the end keep managers alive in a main-thread table
 * keyed by scroll view.
 */
#include "ui-toolkit/common/VELScrollViewKeyboardManager.h"

#include <map>

#include "loom/LMCore.h"
#include "platform/core/Assert.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"
#include "ui-toolkit/common/VELResponderExtensions.h"

using namespace platform;

namespace {

// The managers attached to scroll views (the scroll view has no slot of its own). Entries of
// scroll views that are gone are dropped on the next change.
using Attachments = std::map<std::weak_ptr<View>, std::shared_ptr<VELScrollViewKeyboardManager>,
                             std::owner_less<std::weak_ptr<View>>>;

// Keys compare by ownership, so an entry can still be ordered and erased after its scroll view has
// died.
Attachments& attachments() {
  PLATFORM_ASSERT_MAIN_THREAD();
  static Attachments table;
  return table;
}

// T comes from the fallback and must match the stored type exactly: with 0.0 as fallback, a stored
// float is not converted and the caller gets 0.0, as for a missing key.
template <class T>
T userInfoValueOr(const Notification::UserInfo& info, const char* key, T fallback) {
  const auto it = info.find(key);
  if (it == info.end()) return fallback;
  const auto* value = std::any_cast<T>(&it->second);
  return value ? *value : fallback;
}

}  // namespace

std::shared_ptr<VELScrollViewKeyboardManager> VELScrollViewKeyboardManager::create(
    const std::shared_ptr<ScrollView>& scrollView) {
  auto manager = std::make_shared<VELScrollViewKeyboardManager>(PassKey(), scrollView);
  // Waits until make_shared has returned, because weak_from_this() is still empty inside the
  // constructor.
  manager->startObserving();
  return manager;
}

VELScrollViewKeyboardManager::VELScrollViewKeyboardManager(
    PassKey, const std::shared_ptr<ScrollView>& scrollView)
    : scrollView_(scrollView) {}

VELScrollViewKeyboardManager::~VELScrollViewKeyboardManager() {
  restoreContentInset();
  restoreContentOffset();
}

void VELScrollViewKeyboardManager::startObserving() {
  auto& center = NotificationCenter::defaultCenter();
  const std::array<const char*, 3> names{kKeyboardWillShowNotification,
                                         kKeyboardWillHideNotification,
                                         kKeyboardWillChangeFrameNotification};
  for (std::size_t i = 0; i < names.size(); ++i) {
    observers_[i] =
        center.addObserver(names[i], [weak = weak_from_this()](const Notification& notification) {
          if (const auto self = weak.lock()) {
            self->updateScrollViewPositionWithKeyboardUserInfo(notification.userInfo());
          }
        });
  }
}

std::shared_ptr<View> VELScrollViewKeyboardManager::viewToScroll() const {
  const auto scroll = scrollView();
  if (!scroll) return nullptr;
  if (const auto target = delegate()) {
    // Two levels of empty: no answer falls through to the first responder, while an answer holding
    // null is returned as null and makes the update scroll by the covered height.
    if (auto view = target->keyboardManagerTargetViewForScrollView(*scroll)) return *view;
  }
  return vel_findFirstResponder(*scroll);
}

float VELScrollViewKeyboardManager::targetOffset() const {
  const auto scroll = scrollView();
  const auto target = delegate();
  if (scroll && target) {
    if (auto padding = target->keyboardManagerTargetViewPaddingForScrollView(*scroll)) {
      return *padding;
    }
  }
  return kDefaultTargetPadding;
}

void VELScrollViewKeyboardManager::saveContentInset() {
  const auto scroll = scrollView();
  // While the keyboard is up the current inset already holds the covered height, so a second save
  // would lose the real original.
  if (!scroll || originalInsets_) return;
  originalInsets_.emplace(scroll->contentInset(), scroll->scrollIndicatorInsets());
}

void VELScrollViewKeyboardManager::restoreContentInset() {
  if (!originalInsets_) return;
  if (const auto scroll = scrollView()) {
    scroll->setContentInset(originalInsets_->first);
    scroll->setScrollIndicatorInsets(originalInsets_->second);
  }
  originalInsets_.reset();
}

void VELScrollViewKeyboardManager::saveContentOffset() {
  const auto scroll = scrollView();
  if (!scroll || originalContentOffset_) return;
  originalContentOffset_ = scroll->contentOffset();
}

void VELScrollViewKeyboardManager::restoreContentOffset() {
  if (!originalContentOffset_) return;
  if (const auto scroll = scrollView()) scroll->setContentOffset(*originalContentOffset_, false);
  originalContentOffset_.reset();
}

void VELScrollViewKeyboardManager::updateScrollViewPositionWithKeyboardUserInfo(
    const Notification::UserInfo& info) {
  pendingUpdate_ = RunLoop::main().postAfter(0, [weak = weak_from_this(), info] {
    if (const auto self = weak.lock()) {
      self->delayedUpdateScrollViewPositionWithKeyboardUserInfo(info);
    }
  });
}

void VELScrollViewKeyboardManager::delayedUpdateScrollViewPositionWithKeyboardUserInfo(
    const Notification::UserInfo& info) {
  const auto scroll = scrollView();
  if (LMDeviceIsPad() || !scroll) return;
  const auto window = scroll->window();
  if (!window) return;

  const Rect endFrame = userInfoValueOr(info, kKeyboardFrameEndUserInfoKey, Rect{});
  const double duration = userInfoValueOr(info, kKeyboardAnimationDurationUserInfoKey, 0.0);
  const auto curve =
      userInfoValueOr(info, kKeyboardAnimationCurveUserInfoKey, ViewAnimationCurve::EaseInOut);
  const Rect visiblePart =
      window->convertRectFromView(endFrame, nullptr).intersection(window->bounds());
  // In a window 480 high, an end frame starting at y 480 leaves no height inside and counts as
  // hidden; so does the empty fallback frame.
  const bool visible =
      !visiblePart.isNull() && visiblePart.size.width > 0 && visiblePart.size.height > 0;

  const auto options =
      (static_cast<std::uint32_t>(curve) << 16) | ViewAnimationOptionBeginFromCurrentState;
  // The block gives the changes the keyboard's own duration and curve, which is why the offset
  // calls inside it pass false for an animation of their own.
  View::animate(duration, 0, options, [weak = weak_from_this(), visible, endFrame] {
    const auto self = weak.lock();
    if (!self) return;
    if (visible) {
      self->delayedUpdateScrollViewPositionWithKeyboardRect(endFrame);
    } else {
      self->restoreContentOffset();
      self->restoreContentInset();
    }
  });
}

void VELScrollViewKeyboardManager::delayedUpdateScrollViewPositionWithKeyboardRect(
    const Rect& keyboardFrame) {
  const auto scroll = scrollView();
  const auto window = scroll ? scroll->window() : nullptr;
  if (!window) return;

  const Rect visible = scroll->bounds();
  const Rect keyboard = scroll->convertRectFromView(
      window->convertRectFromView(keyboardFrame, nullptr), window.get());
  // The keyboard starts above the visible part, so no uncovered strip is left at the top to scroll
  // into; inset and offset stay as they are.
  if (visible.minY() > keyboard.minY()) return;

  const Rect overlap = visible.intersection(keyboard);
  const float coveredHeight = overlap.isNull() ? 0 : overlap.size.height;
  if (coveredHeight > 0) {
    saveContentInset();
    EdgeInsets inset = scroll->contentInset();
    // Replaced rather than added to, so that a frame change while the keyboard is shown does not
    // pile up heights.
    inset.bottom = coveredHeight;
    scroll->setContentInset(inset);
    scroll->setScrollIndicatorInsets(inset);
  }

  Point offset = scroll->contentOffset();
  if (const auto target = viewToScroll()) {
    const Rect targetRect = scroll->convertRectFromView(target->bounds(), target.get());
    const float padding = targetOffset();
    if (!overlap.isNull() && overlap.minY() < targetRect.maxY() + padding) {
      // With 480 visible, 216 covered and padding 10, freeHeight is 254. A target 30 high at y 300
      // gives offset 300 - (254 - 30) = 76, which puts its bottom at 254, 10 above the keyboard's
      // top at 264. A target of 254 or more cannot fit, so its top is aligned with the visible top
      // instead.
      const float freeHeight = visible.size.height - coveredHeight - padding;
      offset.y = targetRect.size.height < freeHeight
                     ? targetRect.minY() - (freeHeight - targetRect.size.height)
                     : targetRect.minY();
    }
  } else {
    // From the offset before the keyboard came: a keyboard that changes frame while shown
    // must not push the content up once more.
    offset.y = originalContentOffset_.value_or(offset).y + coveredHeight;
  }
  // Must precede the change below; later calls keep the first value. With 100 saved and 216
  // covered the targetless offset is 316, and a growth to 250 then gives 350, not 566.
  saveContentOffset();
  scroll->setContentOffset(offset, false);
}

std::shared_ptr<VELScrollViewKeyboardManager> vel_keyboardManager(const ScrollView& scrollView) {
  auto& table = attachments();
  const auto it = table.find(std::const_pointer_cast<View>(scrollView.shared_from_this()));
  return it == table.end() ? nullptr : it->second;
}

void vel_setKeyboardManager(ScrollView& scrollView,
                            std::shared_ptr<VELScrollViewKeyboardManager> manager) {
  auto& table = attachments();
  std::erase_if(table, [](const auto& entry) { return entry.first.expired(); });
  const std::weak_ptr<View> key = scrollView.shared_from_this();
  // The old manager restores the scroll view when it goes, after the table let go of it.
  std::shared_ptr<VELScrollViewKeyboardManager> previous;
  if (const auto it = table.find(key); it != table.end()) {
    previous = std::move(it->second);
    table.erase(it);
  }
  // The new manager is in the table before the old one is released at the end of the function.
  // Passing the manager already attached keeps it alive, as both pointers hold it.
  if (manager) table.emplace(key, std::move(manager));
}

void vel_startHandlingKeyboardEventsWithDelegate(
    ScrollView& scrollView, std::weak_ptr<VELScrollViewKeyboardManagerDelegate> delegate) {
  auto manager = VELScrollViewKeyboardManager::create(
      std::static_pointer_cast<ScrollView>(scrollView.shared_from_this()));
  manager->setDelegate(std::move(delegate));
  vel_setKeyboardManager(scrollView, std::move(manager));
}

// Detaching drops the table's reference; if it was the last one, the manager's destructor restores
// the inset and offset at once.
void vel_stopHandlingKeyboardEvents(ScrollView& scrollView) {
  vel_setKeyboardManager(scrollView, nullptr);
}
