/*
 * Declares the container that keeps the status bar, the two child controllers and the drag
 * recognizers in step as the panel opens and closes. The main and panel controllers are held
 * strongly while the delegate is held weakly, so whoever sets the delegate must keep it alive.
 * Callers change visibility through setPanelHidden, or attach pan recognizers to views of their
 * choice; the private load and unload pairs, openPanel and panelClosed divide up the work behind
 * that. Several views may carry a recognizer at once, since the attachments are kept in a vector.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/NotificationToken.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Observable.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/panels/VELPanelPanGestureRecognizer.h"
#include "ui-toolkit/panels/VELPanelViewControllerDelegate.h"

// A container of a main controller that fills the screen and a side panel controller revealed
// from the left, either by sliding the main view aside (appearance 0) or by sliding the panel in
// over it (appearance 1). A dimming overlay covers the main view while the panel shows; a drag
// follows the finger and settles open or closed; a tap on the overlay closes. Main thread only.
class VELPanelViewController : public platform::ViewController,
                               public platform::GestureRecognizerDelegate {
 public:
  static constexpr float kPanelWidth = 264;
  // Widened from a float, so the value is about 0.200000003 and does not compare equal to the
  // double literal 0.2.
  static constexpr double kAnimationDuration = static_cast<double>(0.2f);

  explicit VELPanelViewController(std::uint32_t panelViewAppearance = 0);
  ~VELPanelViewController() override;

  // Read-only to callers: the appearance is given to the constructor and no setter is offered.
  std::uint32_t panelViewAppearance() const { return appearance_; }

  // Returns a reference to the member itself, so copy the shared_ptr if the controller must
  // outlive a later replacement.
  const std::shared_ptr<platform::ViewController>& mainViewController() const {
    return mainViewController_;
  }
  void setMainViewController(std::shared_ptr<platform::ViewController> controller);
  const std::shared_ptr<platform::ViewController>& panelViewController() const {
    return panelViewController_;
  }
  // Takes effect the next time the panel loads.
  void setPanelViewController(std::shared_ptr<platform::ViewController> controller) {
    // Only stores the pointer; no view is touched here, so a panel already on screen is not
    // swapped by this call.
    panelViewController_ = std::move(controller);
  }
  // Locks the weak reference, giving null when no delegate was set or when it has since been
  // destroyed, so check the result before use.
  std::shared_ptr<VELPanelViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VELPanelViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  bool isPanelHidden() const;
  // Beware of the argument order: with two arguments the second means animated, with three the
  // second means force. setPanelHidden(true, true) therefore animates and does not force.
  void setPanelHidden(bool hidden, bool animated) { setPanelHidden(hidden, false, animated); }
  void setPanelHidden(bool hidden, bool force, bool animated);

  void attachPanelSlideGestureRecognizerToView(const std::shared_ptr<platform::View>& view,
                                               bool edgeOnly = false);
  void detachPanelSlideGestureRecognizerFromView(const std::shared_ptr<platform::View>& view);

  // Views, made when the view loads (overlay and panel only while the panel shows).
  const std::shared_ptr<platform::View>& containerView() const { return containerView_; }
  const std::shared_ptr<platform::View>& mainWrapperView() const { return mainWrapperView_; }
  const std::shared_ptr<platform::View>& mainOverlayView() const { return mainOverlayView_; }
  const std::shared_ptr<platform::View>& statusBarBackgroundView() const {
    return statusBarBackgroundView_;
  }
  const std::shared_ptr<platform::View>& statusBarSnapshot() const { return statusBarSnapshot_; }
  bool isStatusBarSnapshotVisible() const { return statusBarSnapshotVisible_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillLayoutSubviews() override;
  bool shouldAutorotate() const override;
  std::uint32_t supportedInterfaceOrientations() const override;
  void willRotateToInterfaceOrientation(platform::InterfaceOrientation orientation,
                                        double duration) override;
  // Answers from the flag alone, so a change of statusBarHidden_ shows only once the platform asks
  // again.
  bool prefersStatusBarHidden() const override { return statusBarHidden_; }
  platform::StatusBarStyle preferredStatusBarStyle() const override;
  // Toggles the panel, animated.
  bool accessibilityPerformEscape();

  // An empty optional is distinct from false: it gives no answer instead of a refusal.
  std::optional<bool> gestureRecognizerShouldBegin(
      platform::GestureRecognizer& recognizer) override;
  std::optional<bool> gestureRecognizerShouldBeRequiredToFailBy(
      platform::GestureRecognizer& recognizer, platform::GestureRecognizer& other) override;

 private:
  // Pairs a recognizer with the token for observing its state. The recognizer is weak, so a record
  // does not keep it alive and must be locked and checked before use.
  struct AttachedRecognizer {
    std::weak_ptr<VELPanelPanGestureRecognizer> recognizer;
    platform::ObservationToken stateToken;
  };

  // The raw pointer is borrowed: the caller must not delete it or keep it beyond the life of the
  // view.
  platform::View* panningView() const;
  platform::Rect frameForPanelView() const;
  // Static, so the answer cannot depend on this container's own state.
  static bool viewControllerWantsFullScreen(const platform::ViewController& controller);
  // Takes the frame by value and returns the result, leaving the caller's rectangle unchanged.
  platform::Rect frameAdjustedUnderStatusBarForFrame(platform::Rect frame) const;
  platform::Rect statusBarBackgroundFrame();
  void applyShadowSettings(platform::View& view) const;
  void updateShadowOpacity(bool open);
  void updateShadowPath();

  void loadMainView();
  void unloadMainView();
  void addPanelSubviewsIfNeeded();
  void loadPanelView();
  void unloadPanelView();
  void loadOverlayView();
  void unloadOverlayView();
  void openPanel(bool open, bool animated, std::function<void()> finished);
  void panelClosed();
  void notifyChildrenWillShowPanel(bool show);

  void handleOverlayTap();
  void handleOverlayPan(VELPanelPanGestureRecognizer& recognizer);
  void panStateChanged(VELPanelPanGestureRecognizer& recognizer,
                       platform::GestureRecognizerState state);
  std::shared_ptr<VELPanelPanGestureRecognizer> panRecognizerOf(
      const std::shared_ptr<platform::View>& view) const;

  void replaceStatusBarWithSnapshotIfNecessary();
  void removeStatusBarSnapshotIfNecessary();

  std::uint32_t appearance_;
  std::shared_ptr<platform::View> mainOverlayView_;
  std::shared_ptr<platform::ViewController> panelViewController_;
  std::shared_ptr<platform::View> mainWrapperView_;
  std::shared_ptr<platform::ViewController> mainViewController_;
  std::shared_ptr<platform::View> containerView_;
  std::shared_ptr<platform::View> statusBarBackgroundView_;
  bool statusBarHidden_ = false;
  std::weak_ptr<VELPanelViewControllerDelegate> delegate_;
  bool statusBarSnapshotVisible_ = false;
  std::shared_ptr<platform::View> statusBarSnapshot_;
  std::vector<AttachedRecognizer> attachedRecognizers_;
  // Declared last and so destroyed first: the token goes before the recognizer records and the
  // views declared above it.
  platform::NotificationToken statusBarFrameToken_;
};

// The nearest panel container among the controller's ancestors, starting at its parent.
std::shared_ptr<VELPanelViewController> vel_panelViewController(
    const platform::ViewController& controller);
