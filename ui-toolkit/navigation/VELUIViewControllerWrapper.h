#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/Rect.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Observable.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUINavigationStateDelegate.h"
#include "ui-toolkit/navigation/VELUINavigationUpdatableHeaderView.h"
#include "ui-toolkit/navigation/VELUIViewController.h"

// Stands for one pushed screen inside the navigation controller: answers every optional
// operation of the screen (the screen's answer, else the default), holds the default header
// given to it, and keeps that header in step with the screen's title and bar button items.
class VELUIViewControllerWrapper : public std::enable_shared_from_this<VELUIViewControllerWrapper> {
  struct PassKey {};

 public:
  using Controller = std::shared_ptr<platform::ViewController>;
  using ViewPointer = std::shared_ptr<platform::View>;
  using Rect = platform::Rect;
  using WillPopBlock = std::function<void(const Controller&)>;

  static std::shared_ptr<VELUIViewControllerWrapper> create(Controller viewController);
  VELUIViewControllerWrapper(PassKey, Controller viewController);
  VELUIViewControllerWrapper(const VELUIViewControllerWrapper&) = delete;
  VELUIViewControllerWrapper& operator=(const VELUIViewControllerWrapper&) = delete;

  const Controller& viewController() const { return viewController_; }
  // The screen's own answers, or none when it does not adopt the protocol.
  VELUIViewController* screen() const { return screen_; }

  // Asks the wrapped screen of a wrapper (which may be none); an empty answer when there is
  // none or the screen does not adopt the protocol.
  template <class Question>
  static auto ask(const std::shared_ptr<VELUIViewControllerWrapper>& wrapper, Question&& question)
      -> decltype(question(std::declval<VELUIViewController&>())) {
    if (wrapper && wrapper->screen_) return question(*wrapper->screen_);
    return {};
  }

  // Answers with the documented defaults.
  bool hasView() const;
  bool isTransientController() const;
  bool hidesHeaderView() const;
  bool hasFooterView() const;
  bool controllerWantsCustomHeaderView() const;
  bool shouldCreateDefaultHeaderView() const;
  ViewPointer headerViewWithBounds(const Rect& bounds);
  bool controllerWantsCustomFooterView() const;
  void prepareFooterViewWithBounds(const Rect& bounds);
  ViewPointer footerViewWithBounds(const Rect& bounds);
  float minimumViewHeight() const { return 0; }
  float initialFooterHeight() const { return 0; }
  void footerDidAppear() {}
  void footerDidDisappear() {}
  bool footerCoversView() const { return false; }
  bool hasStatusBarStyle() const { return false; }
  platform::StatusBarStyle statusBarStyle() const { return platform::StatusBarStyle::Default; }

  // The header given to this screen, else the screen's own.
  ViewPointer headerView() const;
  void setHeaderView(ViewPointer headerView);
  std::shared_ptr<VELUINavigationUpdatableHeaderView> updatableHeaderView() const;

  // Keeping the header in step.
  void viewControllerDidReceiveHeaderView(const ViewPointer& headerView);
  bool shouldAutomaticallyUpdateHeaderView(const ViewPointer& headerView) const;
  void extendHeaderViewToTopEdgeIfNecessary();
  void startObserving();
  void stopObserving();
  void viewControllerWillBePopped() { stopObserving(); }
  bool isObservingViewController() const { return isObservingViewController_; }

  const WillPopBlock& willPopBlock() const { return willPopBlock_; }
  void setWillPopBlock(WillPopBlock block) { willPopBlock_ = std::move(block); }
  std::shared_ptr<VELUINavigationStateDelegate> stateDelegate() const {
    return stateDelegate_.lock();
  }
  void setStateDelegate(const std::shared_ptr<VELUINavigationStateDelegate>& delegate) {
    stateDelegate_ = delegate;
  }

  // "<VELUIViewControllerWrapper: address; viewController: controller>".
  std::string description() const;

 private:
  using Items = platform::NavigationItem::Items;
  struct ObservedItem {
    std::shared_ptr<platform::BarButtonItem> item;
    std::vector<platform::ObservationToken> tokens;
  };

  void observeNavigationItem(const std::shared_ptr<platform::NavigationItem>& item);
  void startObservingBarButtonItems(const Items& items);
  void stopObservingBarButtonItems(const Items& items);
  void navigationItemDidChange(const std::shared_ptr<platform::NavigationItem>& item);
  void titleDidChange(const std::optional<std::string>& title);
  void navigationItemTitleDidChange(const std::optional<std::string>& title);
  void titleViewDidChange(const ViewPointer& titleView);
  void barButtonItemsDidChange(bool left, const Items& items);
  void barButtonItemDidChange(const platform::BarButtonItem& item, const std::any& value,
                              const std::string& key);
  template <class T>
  platform::ObservationToken observeItemKey(const std::shared_ptr<platform::BarButtonItem>& item,
                                            platform::Observable<T>& property, std::string key);

  Controller viewController_;
  VELUIViewController* screen_ = nullptr;
  ViewPointer headerView_;
  bool isObservingViewController_ = false;
  WillPopBlock willPopBlock_;
  std::weak_ptr<VELUINavigationStateDelegate> stateDelegate_;

  std::vector<platform::ObservationToken> controllerTokens_;
  std::vector<platform::ObservationToken> navigationItemTokens_;
  std::shared_ptr<platform::NavigationItem> observedNavigationItem_;
  // The lists as last seen, so that a change can let go of the items it replaced.
  Items leftItems_;
  Items rightItems_;
  std::vector<ObservedItem> observedBarButtonItems_;
};
