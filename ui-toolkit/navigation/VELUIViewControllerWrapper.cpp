/*
 * Puts one definite answer in front of a screen's optional ones and keeps the screen's header
 * current. Questions go to the screen through a pointer cast at construction, and a default stands
 * in when the cast or the screen gives nothing. Once an updatable header arrives, three layers are
 * observed: the controller, its navigation item, and the bar button items in that item's lists.
 * Changes come back through weak pointers and end in calls on whatever header is current.
 * Replacing the navigation item rebuilds the layers inside it, and stopObserving takes everything
 * down.
 */
#include "ui-toolkit/navigation/VELUIViewControllerWrapper.h"

#include <algorithm>

#include "loom/LMCore.h"
#include "platform/core/Format.h"
#include "ui-toolkit/navigation/VELUINavigationHeaderView.h"
#include "ui-toolkit/navigation/VELUINavigationResources.h"

namespace {

using platform::AutoresizingFlexibleBottomMargin;
using platform::AutoresizingFlexibleTopMargin;
using platform::AutoresizingFlexibleWidth;

template <class T>
bool contains(const std::vector<std::shared_ptr<T>>& list, const T* element) {
  return std::ranges::any_of(list, [element](const auto& e) { return e.get() == element; });
}

}  // namespace

std::shared_ptr<VELUIViewControllerWrapper> VELUIViewControllerWrapper::create(
    Controller viewController) {
  // Shared ownership is needed for observation: in a wrapper held any other way weak_from_this
  // gives an empty pointer, and the callbacks would do nothing.
  return std::make_shared<VELUIViewControllerWrapper>(PassKey{}, std::move(viewController));
}

// The cast reads the member because the parameter has been moved from by then, so viewController_
// must stay declared before screen_. The result is null for a controller that is not a
// VELUIViewController.
VELUIViewControllerWrapper::VELUIViewControllerWrapper(PassKey, Controller viewController)
    : viewController_(std::move(viewController)),
      screen_(dynamic_cast<VELUIViewController*>(viewController_.get())) {}

bool VELUIViewControllerWrapper::hasView() const {
  return screen_ ? screen_->hasView().value_or(true) : true;
}

bool VELUIViewControllerWrapper::isTransientController() const {
  return screen_ ? screen_->isTransientController().value_or(false) : false;
}

bool VELUIViewControllerWrapper::hidesHeaderView() const {
  if (!screen_) return false;
  // A header type, when given, decides alone: with type Default the header stays even if the
  // screen's hidesHeaderView answers true.
  if (auto type = screen_->headerViewType()) return *type == VELUINavigationHeaderViewType::None;
  return screen_->hidesHeaderView().value_or(false);
}

bool VELUIViewControllerWrapper::hasFooterView() const {
  return screen_ ? screen_->hasFooterView().value_or(true) : true;
}

bool VELUIViewControllerWrapper::controllerWantsCustomHeaderView() const {
  if (!screen_) return false;
  if (auto type = screen_->headerViewType()) return *type == VELUINavigationHeaderViewType::Custom;
  // Without a type, having an answer is enough, even a null view: the screen has a header of its
  // own that headerViewWithBounds can still ask it to load.
  return screen_->headerView().has_value();
}

// The custom check matters when no type is given: a screen that answers headerView, even with
// null, brings its own header and gets no default one.
bool VELUIViewControllerWrapper::shouldCreateDefaultHeaderView() const {
  const auto type = screen_ ? screen_->headerViewType() : std::nullopt;
  return type.value_or(VELUINavigationHeaderViewType::Default) ==
             VELUINavigationHeaderViewType::Default &&
         !controllerWantsCustomHeaderView() && hasView() && !isTransientController();
}

VELUIViewControllerWrapper::ViewPointer VELUIViewControllerWrapper::headerViewWithBounds(
    const Rect& bounds) {
  if (headerView_) return headerView_;
  if (!controllerWantsCustomHeaderView()) return nullptr;
  auto header = screen_->headerView().value_or(nullptr);
  if (header) return header;
  // The next steps read the header back from the screen, so they must follow the load. The
  // resizing mask is set only on this path; a header the screen already had keeps its own.
  screen_->loadHeaderViewWithBounds(bounds);
  extendHeaderViewToTopEdgeIfNecessary();
  header = screen_->headerView().value_or(nullptr);
  if (header)
    header->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleBottomMargin);
  return header;
}

bool VELUIViewControllerWrapper::controllerWantsCustomFooterView() const {
  return screen_ && screen_->footerView().has_value();
}

void VELUIViewControllerWrapper::prepareFooterViewWithBounds(const Rect& bounds) {
  // screen_ is used unchecked, so call this only when controllerWantsCustomFooterView is true, as
  // footerViewWithBounds does.
  screen_->loadFooterViewWithBounds(bounds);
  if (auto footer = screen_->footerView().value_or(nullptr)) {
    footer->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
  }
}

VELUIViewControllerWrapper::ViewPointer VELUIViewControllerWrapper::footerViewWithBounds(
    const Rect& bounds) {
  if (!controllerWantsCustomFooterView()) return nullptr;
  if (!screen_->footerView().value_or(nullptr)) prepareFooterViewWithBounds(bounds);
  return screen_->footerView().value_or(nullptr);
}

VELUIViewControllerWrapper::ViewPointer VELUIViewControllerWrapper::headerView() const {
  if (headerView_) return headerView_;
  return screen_ ? screen_->headerView().value_or(nullptr) : nullptr;
}

void VELUIViewControllerWrapper::setHeaderView(ViewPointer headerView) {
  headerView_ = headerView;
  if (screen_) screen_->setHeaderView(std::move(headerView));
}

std::shared_ptr<VELUINavigationUpdatableHeaderView>
VELUIViewControllerWrapper::updatableHeaderView() const {
  return std::dynamic_pointer_cast<VELUINavigationUpdatableHeaderView>(headerView());
}

void VELUIViewControllerWrapper::viewControllerDidReceiveHeaderView(const ViewPointer& headerView) {
  // This works on headerView(), not on the argument, and so do later updates; the header should
  // therefore already be set on the wrapper when this is called.
  extendHeaderViewToTopEdgeIfNecessary();
  if (!shouldAutomaticallyUpdateHeaderView(headerView)) return;
  const auto& item = viewController_->navigationItem.get();
  // The cast can go unchecked because shouldAutomaticallyUpdateHeaderView has just refused any
  // header that fails it.
  std::dynamic_pointer_cast<VELUINavigationUpdatableHeaderView>(headerView)
      ->updateWithTitle(viewController_->title.get(), item);
  startObserving();
}

bool VELUIViewControllerWrapper::shouldAutomaticallyUpdateHeaderView(
    const ViewPointer& headerView) const {
  if (hidesHeaderView() || !hasView() || isTransientController()) return false;
  if (!std::dynamic_pointer_cast<VELUINavigationUpdatableHeaderView>(headerView)) return false;
  return screen_ ? screen_->shouldAutomaticallyUpdateHeaderView().value_or(true) : true;
}

void VELUIViewControllerWrapper::extendHeaderViewToTopEdgeIfNecessary() {
  auto header = std::dynamic_pointer_cast<VELUINavigationHeaderView>(headerView());
  if (!header) return;
  auto style = viewController_->modalPresentationStyle();
  // Inside a presentation, the style that counts is that of the controller actually presented,
  // which may be a container around this screen.
  if (auto presenting = viewController_->presentingViewController()) {
    if (auto presented = presenting->presentedViewController()) {
      style = presented->modalPresentationStyle();
    }
  }
  // On a pad, a style other than FullScreen gives offset 0; on a phone the same style keeps the
  // status bar offset unless the controller prefers the status bar hidden.
  const bool offsetless =
      (style != platform::ModalPresentationStyle::FullScreen && LMDeviceIsPad()) ||
      viewController_->prefersStatusBarHidden();
  header->setStatusBarOffset(offsetless ? 0 : VELUINavigationResources::statusBarOffset());
}

// Observation.

void VELUIViewControllerWrapper::startObserving() {
  if (isObservingViewController_ || !viewController_) return;
  isObservingViewController_ = true;
  // Weak, because the wrapper owns the controller and the controller's properties hold these
  // callbacks: a strong pointer would let the two keep each other alive.
  std::weak_ptr<VELUIViewControllerWrapper> weak = weak_from_this();
  controllerTokens_.push_back(viewController_->title.observe([weak](const auto& title) {
    if (auto self = weak.lock()) self->titleDidChange(title);
  }));
  controllerTokens_.push_back(viewController_->navigationItem.observe([weak](const auto& item) {
    if (auto self = weak.lock()) self->navigationItemDidChange(item);
  }));
  observeNavigationItem(viewController_->navigationItem.get());
}

void VELUIViewControllerWrapper::stopObserving() {
  if (!isObservingViewController_) return;
  isObservingViewController_ = false;
  controllerTokens_.clear();
  // A null item clears the two inner layers as well and lets go of the item. With the flag reset,
  // startObserving may be called again.
  observeNavigationItem(nullptr);
}

void VELUIViewControllerWrapper::observeNavigationItem(
    const std::shared_ptr<platform::NavigationItem>& item) {
  navigationItemTokens_.clear();
  // The old lists are needed to drop their entries before they are overwritten below; otherwise
  // items of the former navigation item would stay observed.
  stopObservingBarButtonItems(leftItems_);
  stopObservingBarButtonItems(rightItems_);
  observedNavigationItem_ = item;
  leftItems_ = item ? item->leftBarButtonItems.get() : Items{};
  rightItems_ = item ? item->rightBarButtonItems.get() : Items{};
  if (!item) return;
  std::weak_ptr<VELUIViewControllerWrapper> weak = weak_from_this();
  navigationItemTokens_.push_back(item->title.observe([weak](const auto& title) {
    if (auto self = weak.lock()) self->navigationItemTitleDidChange(title);
  }));
  navigationItemTokens_.push_back(item->titleView.observe([weak](const auto& view) {
    if (auto self = weak.lock()) self->titleViewDidChange(view);
  }));
  navigationItemTokens_.push_back(item->leftBarButtonItems.observe([weak](const auto& items) {
    if (auto self = weak.lock()) self->barButtonItemsDidChange(true, items);
  }));
  navigationItemTokens_.push_back(item->rightBarButtonItems.observe([weak](const auto& items) {
    if (auto self = weak.lock()) self->barButtonItemsDidChange(false, items);
  }));
  startObservingBarButtonItems(leftItems_);
  startObservingBarButtonItems(rightItems_);
}

template <class T>
platform::ObservationToken VELUIViewControllerWrapper::observeItemKey(
    const std::shared_ptr<platform::BarButtonItem>& item, platform::Observable<T>& property,
    std::string key) {
  std::weak_ptr<VELUIViewControllerWrapper> weak = weak_from_this();
  // The raw pointer is enough: the ObservedItem that holds this token also holds the item, and its
  // tokens, declared last, are destroyed first.
  const platform::BarButtonItem* observed = item.get();
  return property.observe([weak, observed, key = std::move(key)](const T& value) {
    if (auto self = weak.lock()) self->barButtonItemDidChange(*observed, std::any(value), key);
  });
}

void VELUIViewControllerWrapper::startObservingBarButtonItems(const Items& items) {
  for (const auto& item : items) {
    if (!item) continue;
    // An item may stand in both lists or twice in one; it still gets a single entry, so one change
    // is reported once.
    const bool observed =
        std::ranges::any_of(observedBarButtonItems_, [&](const auto& o) { return o.item == item; });
    if (observed) continue;
    ObservedItem entry{item, {}};
    entry.tokens.push_back(observeItemKey(item, item->customView, "customView"));
    entry.tokens.push_back(observeItemKey(item, item->enabled, "enabled"));
    entry.tokens.push_back(observeItemKey(item, item->image, "image"));
    entry.tokens.push_back(observeItemKey(item, item->title, "title"));
    observedBarButtonItems_.push_back(std::move(entry));
  }
}

void VELUIViewControllerWrapper::stopObservingBarButtonItems(const Items& items) {
  std::erase_if(observedBarButtonItems_,
                [&](const ObservedItem& o) { return contains(items, o.item.get()); });
}

void VELUIViewControllerWrapper::navigationItemDidChange(
    const std::shared_ptr<platform::NavigationItem>& item) {
  // Comes first, since it refills leftItems_ and rightItems_ from the new item. With a null item
  // the header is given empty lists.
  observeNavigationItem(item);
  auto header = updatableHeaderView();
  if (!header) return;
  header->setLeftBarButtonItems(leftItems_, false);
  header->setRightBarButtonItems(rightItems_, false);
  header->viewControllerDidUpdateTitle(viewController_->title.get(),
                                       item ? item->title.get() : std::nullopt);
  header->viewControllerDidUpdateTitleView(item ? item->titleView.get() : nullptr);
}

void VELUIViewControllerWrapper::titleDidChange(const std::optional<std::string>& title) {
  if (auto header = updatableHeaderView()) {
    const auto& item = viewController_->navigationItem.get();
    header->viewControllerDidUpdateTitle(title, item ? item->title.get() : std::nullopt);
  }
}

void VELUIViewControllerWrapper::navigationItemTitleDidChange(
    const std::optional<std::string>& title) {
  if (auto header = updatableHeaderView()) {
    header->viewControllerDidUpdateTitle(viewController_->title.get(), title);
  }
}

void VELUIViewControllerWrapper::titleViewDidChange(const ViewPointer& titleView) {
  if (auto header = updatableHeaderView()) header->viewControllerDidUpdateTitleView(titleView);
}

void VELUIViewControllerWrapper::barButtonItemsDidChange(bool left, const Items& items) {
  // Say left holds x and y, right holds y, and left becomes x alone. Stopping the old left list
  // drops the entries of x and y; restarting the right list brings y back, and the last line adds
  // x again.
  auto& seen = left ? leftItems_ : rightItems_;
  stopObservingBarButtonItems(seen);
  seen = items;
  // The other side may hold an item of the list just dropped.
  startObservingBarButtonItems(left ? rightItems_ : leftItems_);
  if (auto header = updatableHeaderView()) {
    if (left) {
      header->setLeftBarButtonItems(items, false);
    } else {
      header->setRightBarButtonItems(items, false);
    }
  }
  startObservingBarButtonItems(items);
}

void VELUIViewControllerWrapper::barButtonItemDidChange(const platform::BarButtonItem& item,
                                                        const std::any& value,
                                                        const std::string& key) {
  auto header = updatableHeaderView();
  if (!header || !observedNavigationItem_) return;
  const auto indexIn = [&item](const Items& items) -> std::optional<std::size_t> {
    const auto found =
        std::ranges::find_if(items, [&item](const auto& i) { return i.get() == &item; });
    if (found == items.end()) return std::nullopt;
    return static_cast<std::size_t>(found - items.begin());
  };
  // The header is told by position, so the item is looked up by address in the current lists. If
  // the second item on the right is disabled, the header gets index 1 and key "enabled". An item
  // in both lists is reported for the left only.
  if (auto index = indexIn(observedNavigationItem_->leftBarButtonItems.get())) {
    header->leftBarButtonItemDidUpdate(*index, value, key);
  } else if (auto right = indexIn(observedNavigationItem_->rightBarButtonItems.get())) {
    header->rightBarButtonItemDidUpdate(*right, value, key);
  }
}

std::string VELUIViewControllerWrapper::description() const {
  return platform::format("<VELUIViewControllerWrapper: %p; viewController: %p>",
                          static_cast<const void*>(this),
                          static_cast<const void*>(viewController_.get()));
}
