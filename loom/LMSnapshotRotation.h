#pragma once

#include <memory>

#include "loom/LMSnapshotRotationDelegate.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PlatformProfile.h"

// Smooths the rotation of one view: a snapshot of the old layout and one of the new are
// cross-faded and stretched between the old and the new frame while the view itself is
// hidden. The owning controller calls the three operations from its own rotation callbacks,
// in order. Main thread only.
class LMSnapshotRotation {
 public:
  explicit LMSnapshotRotation(std::weak_ptr<LMSnapshotRotationDelegate> delegate = {})
      : delegate_(std::move(delegate)) {}
  virtual ~LMSnapshotRotation() = default;
  LMSnapshotRotation(const LMSnapshotRotation&) = delete;
  LMSnapshotRotation& operator=(const LMSnapshotRotation&) = delete;

  virtual std::shared_ptr<LMSnapshotRotationDelegate> delegate() const { return delegate_.lock(); }
  virtual void setDelegate(std::weak_ptr<LMSnapshotRotationDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // The orientations and durations are the platform's; they are not needed here.
  void willRotateToInterfaceOrientation(platform::InterfaceOrientation orientation,
                                        double duration);
  // Inside the platform's rotation animation.
  void willAnimateRotationToInterfaceOrientation(platform::InterfaceOrientation orientation,
                                                 double duration);
  void didRotateFromInterfaceOrientation(platform::InterfaceOrientation orientation);

  platform::Rect frameBeforeRotation() const { return frameBeforeRotation_; }
  platform::Rect frameAfterRotation() const { return frameAfterRotation_; }
  // Present only while a rotation runs.
  const std::shared_ptr<platform::ImageView>& snapshotViewBeforeRotation() const {
    return snapshotViewBeforeRotation_;
  }
  const std::shared_ptr<platform::ImageView>& snapshotViewAfterRotation() const {
    return snapshotViewAfterRotation_;
  }

 private:
  struct Views {
    std::shared_ptr<platform::View> container;
    std::shared_ptr<platform::View> rotating;
  };
  // Empty when there is no delegate, a view is missing or both are the same view.
  std::optional<Views> views();
  void stretchSnapshots(const platform::EdgeInsets& fixedInsets);

  std::weak_ptr<LMSnapshotRotationDelegate> delegate_;
  platform::Rect frameBeforeRotation_;
  platform::Rect frameAfterRotation_;
  std::shared_ptr<platform::ImageView> snapshotViewBeforeRotation_;
  std::shared_ptr<platform::ImageView> snapshotViewAfterRotation_;
};
