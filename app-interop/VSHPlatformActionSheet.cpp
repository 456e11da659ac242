/*
 * Shows a menu on the platform's action sheet and hands its taps back to the menu's delegate.
 * After create, buttons are added and show turns the anchor into a view and a rectangle. The
 * platform's callbacks arrive at this object, which passes them on with itself as the sender.
 */
#include "app-interop/VSHPlatformActionSheet.h"

#include <any>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

template <class T>
std::shared_ptr<T> placeAs(const VSHMenuAnchor& anchor) {
  // The pointer form of any_cast yields null on a mismatch instead of throwing. The type has to
  // match exactly: a shared_ptr to a subclass of T is not found.
  const auto* place = std::any_cast<std::shared_ptr<T>>(&anchor.place);
  return place ? *place : nullptr;
}

}  // namespace

std::shared_ptr<VSHPlatformActionSheet> VSHPlatformActionSheet::create(
    const std::string& title, std::weak_ptr<VSHActionSheetDelegate> delegate) {
  auto sheet = std::make_shared<VSHPlatformActionSheet>(PassKey{}, std::move(delegate));
  // The platform sheet takes this object as its delegate, so a shared_ptr to it must exist first;
  // the constructor could not do this. Until here sheet_ is null.
  sheet->sheet_ = platform::ActionSheet::create(title, sheet);
  return sheet;
}

VSHPlatformActionSheet::VSHPlatformActionSheet(PassKey,
                                               std::weak_ptr<VSHActionSheetDelegate> delegate)
    : delegate_(std::move(delegate)) {}

int VSHPlatformActionSheet::addButtonWithTitle(const std::string& title) {
  return sheet_->addButtonWithTitle(title);
}

void VSHPlatformActionSheet::setCancelButtonIndex(int index) {
  sheet_->setCancelButtonIndex(index);
}

void VSHPlatformActionSheet::show(const VSHMenuAnchor& anchor) {
  std::shared_ptr<platform::View> view = placeAs<platform::View>(anchor);
  platform::Rect rect = anchor.rect;
  if (anchor.kind == VSHMenuAnchor::Kind::kBarButtonItem) {
    // An item's own view is known only when it brings one.
    const auto item = placeAs<platform::BarButtonItem>(anchor);
    view = item ? item->customView.get() : nullptr;
    if (view) rect = view->bounds();
  } else if (view && anchor.kind != VSHMenuAnchor::Kind::kRectInView) {
    // A caller's own rectangle counts for kRectInView; other view anchors use the whole view.
    rect = view->bounds();
  }
  // A view outside a window cannot carry the sheet, so the key window stands in. Without one, show
  // returns and the delegate is not told.
  if (!view || !view->window()) {
    view = platform::Window::keyWindow();
    if (!view) return;
    sheet_->showInView(view, anchor.animated);
    return;
  }
  if (anchor.kind == VSHMenuAnchor::Kind::kView)
    sheet_->showInView(view, anchor.animated);
  else
    sheet_->showFromRect(rect, view, anchor.animated);
}

void VSHPlatformActionSheet::dismissWithClickedButtonIndex(int index, bool animated) {
  sheet_->dismissWithClickedButtonIndex(index, animated);
}

void VSHPlatformActionSheet::actionSheetClickedButtonAtIndex(platform::ActionSheet&,
                                                             std::int32_t index) {
  // The delegate usually lets go of the menu here.
  const auto keep = shared_from_this();
  if (const auto delegate = delegate_.lock())
    delegate->actionSheetClickedButtonAtIndex(*this, index);
}

void VSHPlatformActionSheet::actionSheetCancel(platform::ActionSheet&) {
  const auto keep = shared_from_this();
  if (const auto delegate = delegate_.lock()) delegate->actionSheetCancel(*this);
}
