/*
 * Replaces a rotating view by two image snapshots for the length of the animation. The first step
 * records the old frame and covers the view with its old picture; the second takes the new
 * picture, puts it at its starting place and sets the end state of both; the last removes them and
 * shows the view again. Each step asks the delegate for the views anew.
 */
#include "loom/LMSnapshotRotation.h"

#include "loom/LMCore.h"

using namespace platform;

std::optional<LMSnapshotRotation::Views> LMSnapshotRotation::views() {
  const auto source = delegate();
  if (!source) return std::nullopt;
  Views views{source->containerViewForSnapshotRotation(*this),
              source->rotatingViewForSnapshotRotation(*this)};
  if (!views.container || !views.rotating || views.container == views.rotating) {
    return std::nullopt;
  }
  return views;
}

void LMSnapshotRotation::willRotateToInterfaceOrientation(InterfaceOrientation /*orientation*/,
                                                          double /*duration*/) {
  const auto found = views();
  if (!found) return;
  // Must be read here, while the view still has its old layout.
  frameBeforeRotation_ = found->rotating->frame();
  snapshotViewBeforeRotation_ = LMImageViewFromViewSnapshot(*found->rotating);
  found->container->insertSubviewAbove(snapshotViewBeforeRotation_, *found->rotating);
}

void LMSnapshotRotation::willAnimateRotationToInterfaceOrientation(
    InterfaceOrientation /*orientation*/, double /*duration*/) {
  const auto found = views();
  if (!found || !snapshotViewBeforeRotation_) return;
  auto& before = snapshotViewBeforeRotation_;
  frameAfterRotation_ = found->rotating->frame();

  const bool animationsWereEnabled = View::areAnimationsEnabled();
  // The starting state has to take effect at once; inside the rotation's animation these changes
  // would be animated too.
  View::setAnimationsEnabled(false);
  snapshotViewAfterRotation_ = LMImageViewFromViewSnapshot(*found->rotating);
  auto& after = snapshotViewAfterRotation_;
  // Starts at the old origin and width but keeps its own height: a 480 by 300 snapshot of a view
  // that was 320 wide starts as 320 by 300.
  after->setFrame(
      {frameBeforeRotation_.origin, {frameBeforeRotation_.size.width, after->frame().size.height}});
  if (const auto source = delegate()) {
    if (const auto fixedInsets = source->fixedInsetsForSnapshotRotation(*this)) {
      stretchSnapshots(*fixedInsets);
    }
  }
  View::setAnimationsEnabled(animationsWereEnabled);

  const auto heightOf = [](const ImageView& view) {
    return view.image() ? view.image()->size().height : 0.0f;
  };
  // The shorter picture lies on top and is the one that fades, so the taller one stays opaque
  // beneath. New 200 and old 300: the new one fades in. Equal heights take the other branch.
  if (heightOf(*after) < heightOf(*before)) {
    after->setAlpha(0);
    found->container->insertSubviewAbove(after, *before);
    after->setAlpha(1);
  } else {
    found->container->insertSubviewBelow(after, *before);
    before->setAlpha(0);
  }
  after->setFrame(frameAfterRotation_);
  before->setFrame(
      {frameAfterRotation_.origin, {frameAfterRotation_.size.width, before->frame().size.height}});
  found->rotating->setHidden(true);
}

void LMSnapshotRotation::didRotateFromInterfaceOrientation(InterfaceOrientation /*orientation*/) {
  const auto found = views();
  if (!found) return;
  for (auto* snapshot : {&snapshotViewBeforeRotation_, &snapshotViewAfterRotation_}) {
    if (*snapshot) (*snapshot)->removeFromSuperview();
    snapshot->reset();
  }
  found->rotating->setHidden(false);
}

// Needs both snapshots to be set; the caller has made sure of that.
void LMSnapshotRotation::stretchSnapshots(const EdgeInsets& fixedInsets) {
  for (const auto& snapshot : {snapshotViewBeforeRotation_, snapshotViewAfterRotation_}) {
    if (const auto& image = snapshot->image()) {
      snapshot->setImage(image->resizable(fixedInsets, ImageResizingMode::Stretch));
    }
  }
}
