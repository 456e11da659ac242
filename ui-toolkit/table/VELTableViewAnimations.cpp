/*
 * Drives the sideways swipe that dismisses a table section. The pan action passes each phase to
 * panBegan, panChanged, panEnded or panCancelled; panBegan picks the section, swaps its rows for a
 * picture, and the later phases move that picture. The end of the pan either throws the picture
 * out or springs it back, after which restorePanningCard shows the rows again. The phases share
 * the section number, the picture and the hidden rows' index paths, and a null picture means that
 * no swipe is under way. The delegate is asked for permission and told of the start and the
 * outcome.
 */
#include "ui-toolkit/table/VELTableViewAnimations.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "loom/LMCore.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/gfx/Transform3D.h"
#include "platform/ui/AnimationGroup.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Screen.h"
#include "ui-toolkit/table/VELTableView.h"

using platform::AffineTransform;
using platform::Transform3D;

// Restores the rows when the spring-back ends; holds the animations object only weakly.
class VELTableViewAnimations::RestoreDelegate : public platform::AnimationDelegate {
 public:
  explicit RestoreDelegate(std::weak_ptr<VELTableViewAnimations> owner)
      : owner_(std::move(owner)) {}
  // The finished flag is ignored on purpose of the rows: they must come back even when the
  // spring-back is cut short.
  void animationDidStop(platform::Animation& /*animation*/, bool /*finished*/) override {
    if (const auto owner = owner_.lock()) owner->restorePanningCard();
  }

 private:
  std::weak_ptr<VELTableViewAnimations> owner_;
};

std::shared_ptr<VELTableViewAnimations> VELTableViewAnimations::create(
    std::weak_ptr<VELTableViewDismissDelegate> delegate, std::weak_ptr<VELTableView> tableView,
    std::shared_ptr<platform::View> controllerView) {
  // The action is attached here and not in the constructor, because a weak pointer to the object
  // exists only once the shared pointer owns it. It has to be weak, as the object itself holds the
  // recognizer.
  auto animations = std::make_shared<VELTableViewAnimations>(
      PassKey{}, std::move(delegate), std::move(tableView), std::move(controllerView));
  const std::weak_ptr<VELTableViewAnimations> weakSelf = animations;
  animations->panGesture_->addAction([weakSelf](platform::GestureRecognizer& recognizer) {
    if (const auto self = weakSelf.lock()) self->handlePan(recognizer);
  });
  return animations;
}

VELTableViewAnimations::VELTableViewAnimations(PassKey,
                                               std::weak_ptr<VELTableViewDismissDelegate> delegate,
                                               std::weak_ptr<VELTableView> tableView,
                                               std::shared_ptr<platform::View> controllerView)
    : delegate_(std::move(delegate)),
      tableView_(std::move(tableView)),
      controllerView_(std::move(controllerView)),
      panGesture_(std::make_shared<platform::PanGestureRecognizer>()) {
  panGesture_->setMaximumNumberOfTouches(1);
  panGesture_->setEnabled(false);
  if (controllerView_) controllerView_->addGestureRecognizer(panGesture_);
}

VELTableViewAnimations::~VELTableViewAnimations() {
  // The controller's view can outlive this object, so the recognizer is taken off it here.
  if (controllerView_) controllerView_->removeGestureRecognizer(*panGesture_);
}

void VELTableViewAnimations::setEnableSwipeToDismissSection(bool enable) {
  enableSwipeToDismissSection_ = enable;
  panGesture_->setEnabled(enable);
}

bool VELTableViewAnimations::swipeToDismissAllowed() {
  const auto table = tableView();
  // Reads dismissSection_, so the section must be set before this is called. The later phases ask
  // again, which means the delegate is consulted throughout the swipe.
  return table && canSwipeToDismissAtSection(*table, dismissSection_);
}

std::optional<platform::IndexPath> VELTableViewAnimations::indexPathForSectionAtPoint(
    platform::Point point) const {
  const auto table = tableView();
  if (!table) return std::nullopt;
  if (auto indexPath = table->indexPathForRowAtPoint(point)) return indexPath;
  // A point on a header belongs to no row, so the headers of the sections with visible rows are
  // tried. The path returned is then that section's first visible row, and panBegan uses only its
  // section.
  for (const auto& indexPath : table->indexPathsForVisibleRows()) {
    if (table->rectForHeaderInSection(indexPath.section).contains(point)) return indexPath;
  }
  return std::nullopt;
}

float VELTableViewAnimations::distanceThresholdForDismissal() const {
  return controllerView_ ? controllerView_->bounds().size.width / 2 : 0;
}

float VELTableViewAnimations::dismissalAlphaForTranslationX(float x) const {
  // Fades from 1 at the edge of the dead zone to 0.5 at the threshold and stays there. With a view
  // 400 wide the threshold is 200, so x = 125 gives a = 75 / 150 = 0.5 and an alpha of 0.75.
  // Inside the dead zone the formula does not apply: x = 0 would give about 0.83, which is why
  // panChanged uses 1 there.
  const float a = std::abs(std::abs(x) - kDeadZone) / (distanceThresholdForDismissal() - kDeadZone);
  return a > 1 ? 0.5F : 0.5F + 0.5F * (1 - a);
}

AffineTransform VELTableViewAnimations::transformForTranslationX(float tx) const {
  if (std::abs(tx) - kDeadZone <= 0) return AffineTransform::translation(tx, 0);
  const auto table = tableView();
  const float width = table ? table->bounds().size.width : 1;
  const float d = std::abs(tx) - kDeadZone;
  const float turn = static_cast<float>(std::numbers::pi / 6);
  // Only the distance beyond the dead zone turns the card, up to 30 degrees for a full table
  // width. With a width of 400 and tx = 150, d is 100 and the angle is 7.5 degrees.
  const float angle = d / width * (tx > 0 ? turn : -turn);
  // Beyond the dead zone the slide grows at a little over half the finger's speed, but never drops
  // below 50. At tx = 60 the product is about 34, so 50 is used and the card does not jump back;
  // at tx = 150 it is about 85.
  const float slide =
      tx > 0 ? std::max(kDeadZone, kSlideFactor * tx) : std::min(-kDeadZone, kSlideFactor * tx);
  // Turns about a point kPivotDistance below the card's centre.
  return AffineTransform::translation(0, -kPivotDistance)
      .concatenating(AffineTransform::rotation(angle))
      .concatenating(AffineTransform::translation(slide, kPivotDistance));
}

std::shared_ptr<const platform::Image> VELTableViewAnimations::snapshotWithRect(
    const platform::Rect& rect) const {
  const auto table = tableView();
  if (!table || rect.size.width <= 0 || rect.size.height <= 0) return nullptr;
  // The table grows to the screen's size for the picture, so that rows below its visible part
  // are laid out too; its scrolling delegate hears nothing of it. The row delegate stays: rows
  // are measured and decorated through it.
  const auto scrollDelegate = table->platform::ScrollView::delegate();
  table->platform::ScrollView::setDelegate({});
  // The offset, frame and indicators are saved before the table is resized, and put back below
  // once the picture is taken.
  const platform::Point offset = table->contentOffset();
  const platform::Rect frame = table->frame();
  const bool vertical = table->showsVerticalScrollIndicator();
  const bool horizontal = table->showsHorizontalScrollIndicator();
  table->setFrame(table->convertRectFromView(platform::Screen::main()->bounds(), nullptr));
  table->setShowsVerticalScrollIndicator(false);
  table->setShowsHorizontalScrollIndicator(false);
  table->layoutIfNeeded();

  platform::GraphicsContextStack::beginImageContext(rect.size, false, LMMainScreenScale());
  std::shared_ptr<const platform::Image> image;
  if (const auto context = platform::GraphicsContextStack::currentContext()) {
    // The table draws what it shows from its top edge; the rectangle is in content space.
    const platform::Point shown = table->contentOffset();
    // Moves the rectangle's origin to the picture's origin. If the rectangle starts at y = 900 and
    // the table shows content from y = 700, the drawing shifts up by 200. The offset is read after
    // the layout because resizing may have changed it.
    context->translateCTM(-(rect.origin.x - shown.x), -(rect.origin.y - shown.y));
    table->layer().renderInContext(*context);
    image = platform::GraphicsContextStack::imageFromCurrentImageContext();
  }
  table->layer().setRasterizationScale(LMMainScreenScale());
  table->layer().setShouldRasterize(true);
  platform::GraphicsContextStack::endImageContext();

  table->setContentOffset(offset);
  table->setFrame(frame);
  table->setShowsVerticalScrollIndicator(vertical);
  table->setShowsHorizontalScrollIndicator(horizontal);
  // The scrolling delegate returns last, so that it does not hear of the restored offset and frame
  // either.
  table->platform::ScrollView::setDelegate(scrollDelegate);
  return image;
}

void VELTableViewAnimations::setRowsAlpha(float alpha) {
  const auto table = tableView();
  if (!table) return;
  for (const auto& indexPath : dismissIndexPaths_) {
    // Rows without a cell on screen are passed over. The header is set once per row of its
    // section, which is harmless because the value is the same.
    if (const auto cell = table->cellForRowAtIndexPath(indexPath)) cell->setAlpha(alpha);
    if (const auto header = table->vel_headerViewForSection(indexPath.section)) {
      header->setAlpha(alpha);
    }
  }
}

void VELTableViewAnimations::handlePan(platform::GestureRecognizer& recognizer) {
  const auto table = tableView();
  if (!table) return;
  auto& pan = static_cast<platform::PanGestureRecognizer&>(recognizer);
  switch (recognizer.state()) {
    case platform::GestureRecognizerState::Began:
      panBegan(recognizer.locationInView(table.get()));
      break;
    case platform::GestureRecognizerState::Changed:
      panChanged(pan.translationInView(table.get()).x);
      break;
    case platform::GestureRecognizerState::Ended:
      panEnded(pan.translationInView(table.get()).x, pan.velocityInView(table.get()).x);
      break;
    default:
      panCancelled();
      break;
  }
}

void VELTableViewAnimations::panBegan(platform::Point location) {
  const auto table = tableView();
  const auto indexPath = indexPathForSectionAtPoint(location);
  if (!table || !indexPath) {
    // Cancels the gesture.
    panGesture_->setEnabled(false);
    panGesture_->setEnabled(true);
    return;
  }
  // Set before the permission check, which asks about this section.
  dismissSection_ = indexPath->section;
  if (!swipeToDismissAllowed()) return;
  willBeginSwipeToDismissAtSection(*table, dismissSection_);
  // Measured after the delegate has heard of the start, so changes it makes to the table are
  // included.
  const auto rect = table->rectForSection(dismissSection_);
  dismissSnapshotView_ = platform::View::make<platform::ImageView>();
  // The picture must be taken before setRowsAlpha(0) below, or it would show the rows already
  // hidden.
  dismissSnapshotView_->setImage(snapshotWithRect(rect));
  dismissSnapshotView_->setFrame(rect);
  // Index 0 puts the picture behind the table's other subviews; it shows because the section's
  // rows turn transparent.
  table->insertSubview(dismissSnapshotView_, 0);
  dismissIndexPaths_ = table->indexPathsForRowsInRect(rect);
  setRowsAlpha(0);
}

void VELTableViewAnimations::panChanged(float translationX) {
  // Without a picture the swipe was refused or never started, and the movement is ignored.
  if (!swipeToDismissAllowed() || !dismissSnapshotView_) return;
  const bool inDeadZone = std::abs(translationX) - kDeadZone <= 0;
  // The transform is built from the whole translation each time, not added to the last one, so
  // moving the finger back retraces the same path.
  dismissSnapshotView_->layer().setTransform(
      Transform3D::fromAffine(transformForTranslationX(translationX)));
  dismissSnapshotView_->setAlpha(inDeadZone ? 1 : dismissalAlphaForTranslationX(translationX));
}

void VELTableViewAnimations::panEnded(float translationX, float velocityX) {
  if (!swipeToDismissAllowed() || !dismissSnapshotView_) return;
  // Adds a share of the speed to the distance, so a short, quick flick can dismiss. With a view
  // 400 wide, 120 points at a speed of 2000 make 120 + 100 = 220, past the threshold of 200; at a
  // speed of 1000 the travel is 170 and the card springs back.
  const float momentum = kMomentumFactor * velocityX;
  const float travel = translationX + momentum;
  if (std::abs(travel) > distanceThresholdForDismissal()) {
    const float width = controllerView_ ? controllerView_->bounds().size.width : 0;
    // Flies at least the full width of the view, in the direction of travel: 220 becomes 400, and
    // -220 becomes -400.
    const float target = std::max(std::abs(travel), width);
    animateFinalCardDismissalToTranslationX(travel < 0 ? -target : target);
  } else {
    restorePanningCardIfNecessaryWithMomentumX(momentum);
  }
}

void VELTableViewAnimations::panCancelled() {
  restorePanningCardIfNecessaryWithMomentumX(0);
}

void VELTableViewAnimations::animateFinalCardDismissalToTranslationX(float x) {
  const auto picture = dismissSnapshotView_;
  if (!picture) return;
  const auto final = picture->transform().translatedBy(x, 0);
  // The delegate is told before the flight starts, so the table can change while the picture is
  // still moving.
  if (const auto table = tableView()) didEndSwipeToDismissAtSection(*table, dismissSection_);
  platform::View::animate(
      kDismissDuration, 0, platform::ViewAnimationOptionCurveEaseOut,
      [picture, final] {
        picture->layer().setTransform(Transform3D::fromAffine(final));
        picture->setAlpha(0);
      },
      [picture](bool) { picture->removeFromSuperview(); });
  // The animation blocks hold the picture, so the member can be cleared at once. The paths go too,
  // because they may name other rows once the section is removed.
  dismissSnapshotView_ = nullptr;
  dismissIndexPaths_.clear();
}

void VELTableViewAnimations::restorePanningCardIfNecessaryWithMomentumX(float momentum) {
  const auto picture = dismissSnapshotView_;
  // With no picture, or one that has not moved, there is nothing to animate, so the rows return
  // directly.
  if (!picture || picture->transform().isIdentity()) {
    restorePanningCard();
    return;
  }
  const auto current = picture->layer().transform();
  auto transform = platform::KeyframeAnimation::withKeyPath("transform");
  // Carries on from the current place by the momentum, then returns to rest. The current transform
  // and alpha are read before the resting values are set below.
  transform->setValues({current, current.concatenating(Transform3D::translation(momentum, 0, 0)),
                        Transform3D::identity()});
  transform->setCalculationMode(platform::KeyframeAnimation::CalculationMode::CubicPaced);
  auto opacity = platform::BasicAnimation::withKeyPath("opacity");
  opacity->setFromValue(picture->alpha());
  opacity->setToValue(1.0F);
  auto group = platform::AnimationGroup::make();
  group->setAnimations({transform, opacity});
  group->setDuration(kRestoreDuration);
  group->setFillMode(platform::FillMode::Backwards);
  group->setDelegate(std::make_shared<RestoreDelegate>(weak_from_this()));
  // The layer takes its resting values now and the animation only covers them, so the picture does
  // not jump back to the swiped position when the animation ends.
  picture->layer().setTransform(Transform3D::identity());
  picture->setAlpha(1);
  picture->layer().addAnimation(group);
}

void VELTableViewAnimations::restorePanningCard() {
  if (dismissSnapshotView_) dismissSnapshotView_->removeFromSuperview();
  dismissSnapshotView_ = nullptr;
  // Needs dismissIndexPaths_ to find the rows, so the paths are cleared only afterwards. The
  // delegate is told last, when the swipe's state is already reset.
  setRowsAlpha(1);
  dismissIndexPaths_.clear();
  if (const auto table = tableView()) didCancelSwipeToDismissAtSection(*table, dismissSection_);
}

bool VELTableViewAnimations::canSwipeToDismissAtSection(VELTableView& tableView,
                                                        std::int32_t /*section*/) {
  const auto target = delegate();
  // The section passed in is ignored here and in the three methods below; dismissSection_ is what
  // the delegate receives. Permission needs both the switch and a living delegate.
  return enableSwipeToDismissSection_ && target &&
         target->canSwipeToDismissAtSection(tableView, dismissSection_);
}

bool VELTableViewAnimations::willBeginSwipeToDismissAtSection(VELTableView& tableView,
                                                              std::int32_t /*section*/) {
  const auto target = delegate();
  // Without a delegate the answer is false. The swipe code does not use the result of this call or
  // of the two below.
  return target && target->willBeginSwipeToDismissAtSection(tableView, dismissSection_);
}

bool VELTableViewAnimations::didEndSwipeToDismissAtSection(VELTableView& tableView,
                                                           std::int32_t /*section*/) {
  const auto target = delegate();
  return target && target->didEndSwipeToDismissAtSection(tableView, dismissSection_);
}

bool VELTableViewAnimations::didCancelSwipeToDismissAtSection(VELTableView& tableView,
                                                              std::int32_t /*section*/) {
  const auto target = delegate();
  return target && target->didCancelSwipeToDismissAtSection(tableView, dismissSection_);
}
