#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Size.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Observable.h"
#include "platform/ui/PlatformProfile.h"
#include "platform/ui/Responder.h"

namespace platform {

class SplitViewController;
class View;
class Window;

enum class ModalPresentationStyle : std::int32_t {
  FullScreen = 0,
  PageSheet = 1,
  FormSheet = 2,
};

enum ExtendedLayoutEdge : std::uint32_t {
  ExtendedLayoutEdgeNone = 0,
  ExtendedLayoutEdgeTop = 1,
  ExtendedLayoutEdgeLeft = 2,
  ExtendedLayoutEdgeBottom = 4,
  ExtendedLayoutEdgeRight = 8,
  ExtendedLayoutEdgeAll = 15,
};

// Manages one view (loaded on first use) and its place among other controllers: children of a
// container, a controller presented over another, the root of a window. Main thread only.
//
// Appearance: a controller whose view enters a window hears will/did appear, one whose view
// leaves it will/did disappear. A container passes its own appearance on to the children whose
// views lie in its view; during a transition between two children, a presentation and a
// dismissal the pairs bracket the animation (the leaving controller's call first).
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
 public:
  ViewController();
  ~ViewController() override;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // The view, loaded (loadView, then viewDidLoad) on first use.
  std::shared_ptr<View> view();
  std::shared_ptr<View> viewIfLoaded() const { return view_; }
  bool isViewLoaded() const { return view_ != nullptr; }
  // For loadView: the view this controller manages.
  void setView(std::shared_ptr<View> view);

  // Lifecycle, overridden by subclasses.
  // Sets a plain view with the screen's bounds, flexible in width and height.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  // Around the layout of the view's subviews.
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  virtual void didReceiveMemoryWarning() {}

  // For containers that drive a child's appearance themselves; each begin is matched by an end.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();

  Observable<std::optional<std::string>> title;
  Observable<std::shared_ptr<NavigationItem>> navigationItem;

  // Containment. Adding tells the child willMoveToParentViewController with the new parent;
  // removing tells it didMoveToParentViewController with none. The container tells the other
  // two and places the child's view.
  std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const {
    return children_;
  }
  void addChildViewController(const std::shared_ptr<ViewController>& child);
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(const std::shared_ptr<ViewController>& /*parent*/) {}
  virtual void didMoveToParentViewController(const std::shared_ptr<ViewController>& /*parent*/) {}
  // Replaces one child's view by another's in the same superview: the new view is added, the
  // animations run over the duration, then the old view is removed and completion called.
  void transitionFromViewController(const std::shared_ptr<ViewController>& from,
                                    const std::shared_ptr<ViewController>& to, double duration,
                                    std::uint32_t options, const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion);
  // The nearest split view controller among the ancestors.
  std::shared_ptr<SplitViewController> splitViewController() const;

  // Presentation, from the outermost ancestor of this controller, over its window. A controller
  // that already presents one presents no other. Not animated, everything happens at once.
  void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                             std::function<void()> completion = {});
  // Dismisses what this controller (or its ancestor) presents, else the presentation that this
  // controller (or its ancestor) belongs to; what that presents in turn goes with it.
  void dismissViewController(bool animated, std::function<void()> completion = {});
  // What this controller or its nearest ancestor that presents one presents.
  std::shared_ptr<ViewController> presentedViewController() const;
  // What presents this controller or its nearest presented ancestor.
  std::shared_ptr<ViewController> presentingViewController() const;
  // The size this controller's view takes when presented, as the interface stands; none when it
  // fills the window (full screen, and every style on a phone).
  std::optional<Size> presentedSize(Size interfaceSize) const;
  ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
  virtual void setModalPresentationStyle(ModalPresentationStyle style) {
    modalPresentationStyle_ = style;
  }

  // Whether the view is on show in a window, or only covered there: under what is presented
  // over it, or behind another child of its container (isChildCovered). A controller that is
  // not presents nothing; one that leaves its window for good takes what it presented, and what
  // it keeps alongside, with it.
  bool isInWindowHierarchy() const;
  // For what the controller shows over the app other than by a presentation (an alert on a
  // window of its own): takeAway runs once the controller has left its window for good, unless the
  // handle returned is dropped first.
  [[nodiscard]] std::shared_ptr<void> keepAlongside(std::function<void()> takeAway);

  // Whether touches and keys aimed at this controller's views reach them. Not from the moment
  // it, or a controller it lies in, asks for another screen until it is in front again: while it
  // presents one, slides in or out, is dismissed, or is not its container's front child; nor
  // while its container changes screens.
  bool takesInput() const;
  // For containers: whether the child is the screen in front, and whether a change of screens
  // is under way among the children.
  virtual bool isChildInFront(const ViewController& /*child*/) const { return true; }
  // For containers: whether the child, out of view, is only covered by another that the
  // container shows in its place and will show it again (a screen pushed over it).
  virtual bool isChildCovered(const ViewController& /*child*/) const { return false; }
  virtual bool isChangingScreens() const { return false; }

  // Layout hints for containers.
  std::uint32_t edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
  virtual void setEdgesForExtendedLayout(std::uint32_t edges) { edgesForExtendedLayout_ = edges; }
  bool wantsFullScreenLayout() const { return wantsFullScreenLayout_; }
  virtual void setWantsFullScreenLayout(bool wants) { wantsFullScreenLayout_ = wants; }
  Size preferredContentSize() const { return preferredContentSize_; }
  void setPreferredContentSize(Size size) { preferredContentSize_ = size; }

  // Rotation. The application asks the deciding controller (see Application) whether to turn;
  // the callbacks go to each window's root and what it presents, and by default on to the
  // children whose views are loaded.
  virtual bool shouldAutorotate() const { return true; }
  // All orientations on a pad, all but upside down on a phone.
  virtual std::uint32_t supportedInterfaceOrientations() const;
  // The older per-orientation question, for containers that combine their children's answers;
  // the application itself asks shouldAutorotate and the supported orientations.
  virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const;
  virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() const;
  InterfaceOrientation interfaceOrientation() const;
  virtual void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration);
  virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation,
                                                         double duration);
  virtual void didRotateFromInterfaceOrientation(InterfaceOrientation fromOrientation);
  static void attemptRotationToDeviceOrientation();

  // Status bar, asked where controllers choose its look (Application::updateStatusBarAppearance).
  virtual bool prefersStatusBarHidden() const { return false; }
  virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
  virtual std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const {
    return nullptr;
  }
  virtual std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const {
    return nullptr;
  }
  void setNeedsStatusBarAppearanceUpdate();

  // Responder: after the view comes its superview (or the parent while there is no view).
  std::shared_ptr<Responder> nextResponder() const override;

  // The view's window tells its controller when the view enters or leaves it; `mover` is the
  // nearest controller whose view moves with it (it passes its appearance on itself).
  void viewWindowWillChange(bool appearing, const ViewController* mover);
  void viewWindowDidChange(const ViewController* mover);
  // The window's root and what it presents, in that order: the controllers told of rotation.
  std::vector<std::shared_ptr<ViewController>> presentationChain();
  // This controller, its children and what it presents, depth first: told of memory warnings.
  void forEachInTree(const std::function<void(ViewController&)>& visit);
  // The controller whose look decides the status bar from here: past what is presented full
  // screen.
  std::shared_ptr<ViewController> topFullScreenController();

 protected:
  std::shared_ptr<Responder> responderPointer() override { return shared_from_this(); }

 private:
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

  bool drivesWindowAppearance(const ViewController* mover) const;
  std::shared_ptr<ViewController> presentationContext();
  bool coversPresenter() const;
  bool isCoveredByPresentation() const;
  class DrivenAppearance;
  // A presentation or dismissal from this controller, from its start to its slide's end.
  struct Transition;
  std::shared_ptr<Transition> beginTransition(bool dismisses,
                                              const std::shared_ptr<ViewController>& presented,
                                              bool covers, std::function<void()> completion);
  static std::function<void(bool)> transitionEnd(const std::shared_ptr<ViewController>& presenter,
                                                 const std::shared_ptr<Transition>& transition);
  // Ends the transition if it is still the one in flight; else it has been ended already.
  void endTransition(std::shared_ptr<Transition> transition);
  static void completeTransition(Transition& transition);
  void finishPresentation(const std::shared_ptr<ViewController>& presented, bool covers);
  void finishDismissal(const std::shared_ptr<ViewController>& dismissed, bool covers);
  // Once the view has left its window: unless it is back by the next turn of the run loop, what
  // this controller presented and keeps alongside goes.
  void takeAwayWhatItShowsOnceGone();
  // Takes what this controller presents off the screen at once, without telling this one it
  // appears again (a window replacing its root).
  void dropPresentedAbove();
  friend class Window;
  void forEachLoadedChild(const std::function<void(ViewController&)>& visit);

  std::shared_ptr<View> view_;
  std::weak_ptr<ViewController> parent_;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  std::weak_ptr<Window> presentationWindow_;
  // A presentation from its start to its end: the presented controller holds it, and the
  // controller that asked for it has a claim on it for that long.
  struct Presentation {
    std::weak_ptr<ViewController> presented;
  };
  std::shared_ptr<Presentation> presentation_;
  // The last presentation this controller asked for, whoever presents it, while it lasts.
  std::weak_ptr<Presentation> requestedPresentation_;
  std::vector<std::weak_ptr<std::function<void()>>> alongside_;
  // What this controller presents or dismisses and has not yet finished.
  std::shared_ptr<Transition> transition_;
  Appearance appearance_ = Appearance::Disappeared;
  bool appearanceAnimated_ = false;
  // While a container drives the appearance, moves of the view between windows tell nothing.
  int drivenAppearances_ = 0;
  ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::FullScreen;
  std::uint32_t edgesForExtendedLayout_ = ExtendedLayoutEdgeAll;
  bool wantsFullScreenLayout_ = false;
  Size preferredContentSize_;
};

// Whether touches and keys aimed at the view reach it: each controller whose view holds it takes
// input (ViewController::takesInput).
bool viewTakesInput(const View& view);

}  // namespace platform
