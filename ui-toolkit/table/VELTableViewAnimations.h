#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/AnimationDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "ui-toolkit/table/VELTableViewDismissDelegate.h"

class VELTableView;

// Lets the user fling a whole section of a card table sideways: a picture of the section follows
// the finger, turning about a point below it and fading, while the real rows hide; at the end it
// flies out and the delegate removes the section, or it springs back and the rows return.
// The gesture is off until enableSwipeToDismissSection is set. Main thread only.
class VELTableViewAnimations : public VELTableViewDismissDelegate,
                               public std::enable_shared_from_this<VELTableViewAnimations> {
  struct PassKey {
    explicit PassKey() = default;
  };

 public:
  static constexpr float kDeadZone = 50;
  static constexpr float kPivotDistance = 400;
  static constexpr float kSlideFactor = 0.5669873F;
  static constexpr float kMomentumFactor = 0.05F;
  static constexpr double kDismissDuration = 0.3;
  static constexpr double kRestoreDuration = 0.2;

  // The pan recognizer goes on the controller's view, which also sets the distance threshold.
  static std::shared_ptr<VELTableViewAnimations> create(
      std::weak_ptr<VELTableViewDismissDelegate> delegate, std::weak_ptr<VELTableView> tableView,
      std::shared_ptr<platform::View> controllerView);
  VELTableViewAnimations(PassKey, std::weak_ptr<VELTableViewDismissDelegate> delegate,
                         std::weak_ptr<VELTableView> tableView,
                         std::shared_ptr<platform::View> controllerView);
  ~VELTableViewAnimations() override;
  VELTableViewAnimations(const VELTableViewAnimations&) = delete;
  VELTableViewAnimations& operator=(const VELTableViewAnimations&) = delete;

  bool enableSwipeToDismissSection() const { return enableSwipeToDismissSection_; }
  void setEnableSwipeToDismissSection(bool enable);
  std::shared_ptr<VELTableViewDismissDelegate> delegate() const { return delegate_.lock(); }
  std::shared_ptr<VELTableView> tableView() const { return tableView_.lock(); }
  const std::shared_ptr<platform::PanGestureRecognizer>& panGesture() const { return panGesture_; }
  const std::shared_ptr<platform::ImageView>& dismissSnapshotView() const {
    return dismissSnapshotView_;
  }

  bool swipeToDismissAllowed();
  std::optional<platform::IndexPath> indexPathForSectionAtPoint(platform::Point point) const;
  float distanceThresholdForDismissal() const;
  float dismissalAlphaForTranslationX(float x) const;
  // Where the picture sits for a finger moved tx sideways.
  platform::AffineTransform transformForTranslationX(float tx) const;

  // The gesture's phases, in the table's coordinates.
  void panBegan(platform::Point location);
  void panChanged(float translationX);
  void panEnded(float translationX, float velocityX);
  void panCancelled();

  void animateFinalCardDismissalToTranslationX(float x);
  void restorePanningCardIfNecessaryWithMomentumX(float momentum);
  void restorePanningCard();

  // The delegate's answers, always for the table and the section being swiped.
  bool canSwipeToDismissAtSection(VELTableView& tableView, std::int32_t section) override;
  bool willBeginSwipeToDismissAtSection(VELTableView& tableView, std::int32_t section) override;
  bool didEndSwipeToDismissAtSection(VELTableView& tableView, std::int32_t section) override;
  bool didCancelSwipeToDismissAtSection(VELTableView& tableView, std::int32_t section) override;

 private:
  class RestoreDelegate;
  void handlePan(platform::GestureRecognizer& recognizer);
  std::shared_ptr<const platform::Image> snapshotWithRect(const platform::Rect& rect) const;
  void setRowsAlpha(float alpha);

  std::weak_ptr<VELTableViewDismissDelegate> delegate_;
  std::weak_ptr<VELTableView> tableView_;
  std::shared_ptr<platform::View> controllerView_;
  std::shared_ptr<platform::PanGestureRecognizer> panGesture_;
  bool enableSwipeToDismissSection_ = false;
  std::int32_t dismissSection_ = 0;
  std::shared_ptr<platform::ImageView> dismissSnapshotView_;
  std::vector<platform::IndexPath> dismissIndexPaths_;
};
