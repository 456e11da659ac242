/*
 * Runs the swipe-to-delete interaction of one cell. Displaying the cell stores its collection view
 * and index path, which the delegate calls need; until both are known, swipes are refused and no
 * news is sent. A swipe then passes from the pan check through the scroll callbacks, which pin the
 * delete button and decide whether the container rests open or closed. Taps go through their own
 * recognizer, which replays highlight, unhighlight and selection towards the editing delegate, or
 * just closes an open container.
 */
#include "ui-toolkit/collection/VELCollectionViewCellScrollView.h"

#include "platform/core/RunLoop.h"
#include "ui-toolkit/collection/VELCardCollectionViewCell.h"
#include "ui-toolkit/collection/VELCollectionView.h"
#include "ui-toolkit/collection/VELCollectionViewsResources.h"

using platform::Point;
using platform::Rect;

namespace {
constexpr std::uint32_t kFlexibleSize =
    platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight;
}  // namespace

const VELCollectionViewCellScrollViewClass& VELCollectionViewCellScrollViewClass::shared() {
  static const VELCollectionViewCellScrollViewClass metadata;
  return metadata;
}

void VELCollectionViewCellScrollView::setUp(const Rect& frame) {
  ScrollView::setUp(frame);
  // shared_from_this needs an existing shared owner, so this setup can't run from a constructor.
  const auto self = std::static_pointer_cast<VELCollectionViewCellScrollView>(shared_from_this());
  setDelaysContentTouches(false);
  setClipsToBounds(false);
  // The aliasing pointer points at the delegate base but shares this view's ownership count, so no
  // second owner is created that would delete the view twice.
  setDelegate(std::shared_ptr<platform::ScrollViewDelegate>(self, this));
  setAutoresizingMask(kFlexibleSize);
  setShowsHorizontalScrollIndicator(false);
  const auto& resources = *VELResources::sharedInstance();

  // The button is added before the background and content views, so they cover it until they slide
  // aside.
  deleteButton_ = platform::Button::make(
      platform::ButtonType::Custom,
      {frame.width() - kDeleteButtonWidth, 0, kDeleteButtonWidth, frame.height()});
  deleteButton_->setImage(cellDeleteImage(resources), platform::ControlStateNormal);
  // The handler holds the view weakly: the view owns the button, and a strong capture would form a
  // cycle that keeps both alive.
  deleteButton_->addHandler(
      [weak = std::weak_ptr(self)](platform::Control&) {
        if (const auto scrollView = weak.lock()) scrollView->handleDeleteCell();
      },
      platform::ControlEventTouchUpInside);
  deleteButton_->setAccessibilityLabel(collectionsDeleteButtonString(resources));
  addSubview(deleteButton_);

  backgroundImageView_ = platform::View::make<platform::ImageView>(bounds());
  backgroundImageView_->setAutoresizingMask(kFlexibleSize);
  backgroundImageView_->setBackgroundColor(resources.backgroundColor());
  addSubview(backgroundImageView_);
  selectedBackgroundView_ = platform::View::make<platform::ImageView>(bounds());
  selectedBackgroundView_->setAutoresizingMask(kFlexibleSize);
  selectedBackgroundView_->setAlpha(0);
  addSubview(selectedBackgroundView_);
  contentView_ = platform::View::make<platform::View>(bounds());
  contentView_->setAutoresizingMask(kFlexibleSize);
  addSubview(contentView_);

  // The drag notice is taken whichever collection view sent it. Closing a container that is
  // already closed sends no news to the delegate.
  dragObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      kVELCollectionViewWillBeginDraggingNotification,
      [weak = std::weak_ptr(self)](const platform::Notification&) {
        if (const auto scrollView = weak.lock()) scrollView->setEditing(false, true);
      });
  tap_ = std::make_shared<platform::TapGestureRecognizer>();
  tap_->addAction([weak = std::weak_ptr(self)](platform::GestureRecognizer& recognizer) {
    if (const auto scrollView = weak.lock()) scrollView->handleTapGesture(recognizer);
  });
  tap_->setDelegate(std::shared_ptr<platform::GestureRecognizerDelegate>(self, this));
  addGestureRecognizer(tap_);
}

void VELCollectionViewCellScrollView::collectionViewWillDisplayCell(
    platform::CollectionView& collectionView, platform::CollectionViewCell& cell,
    const platform::IndexPath& indexPath) {
  // For a collection view of another type the cast gives null, and with no collection the editing,
  // selection and delete calls are skipped.
  collectionView_ = std::dynamic_pointer_cast<VELCollectionView>(collectionView.shared_from_this());
  // Stored before setEditing, whose news to the delegate names this path.
  indexPath_ = indexPath;
  if (auto* card = dynamic_cast<VELCardCollectionViewCell*>(&cell)) {
    setEditing(card->isEditing(), false);
  }
  // The extra width is the whole scroll range: a cell 320 wide gets content 380 wide, so it can
  // rest at offsets from 0 to 60.
  const auto size = cell.contentView()->bounds().size;
  setContentSize({size.width + kDeleteButtonWidth, size.height});
}

void VELCollectionViewCellScrollView::setEditing(bool editing) {
  const auto delegate = editingDelegate();
  const auto collection = collectionView();
  // The delegate hears of real changes only; setting the same value again stays silent.
  if (delegate && collection && indexPath_ && editing != editing_) {
    if (editing) {
      if (delegate->vel_canEditCell(*collection, *indexPath_).value_or(false)) {
        delegate->vel_willBeginEditingCell(*collection, *indexPath_);
      }
    } else {
      delegate->vel_didEndEditingCell(*collection, *indexPath_);
    }
  }
  // Stored last and in every case, even with no delegate, so during the calls above isEditing()
  // still gives the old value.
  editing_ = editing;
}

void VELCollectionViewCellScrollView::setEditing(bool editing, bool animated) {
  if (!editing) setContentOffset({0, 0}, animated);
  setEditing(editing);
}

bool VELCollectionViewCellScrollView::scrollViewDidScroll(platform::ScrollView& /*scrollView*/) {
  // Stops the content from being pulled to the right, where there is nothing to reveal.
  if (contentOffset().x < 0) setContentOffset({0, 0});
  // Adding the offset cancels the scrolling, so the button stays at the right edge. With bounds
  // 320 wide and an offset of 30 it starts at 290 in content coordinates, which is 260 on screen,
  // and 30 of its 60 points are uncovered.
  deleteButton_->setFrame({contentOffset().x + bounds().width() - kDeleteButtonWidth, 0,
                           kDeleteButtonWidth, bounds().height()});
  return true;
}

bool VELCollectionViewCellScrollView::scrollViewWillEndDragging(
    platform::ScrollView& /*scrollView*/, Point /*velocity*/, Point& targetContentOffset) {
  // The drag has to pull past the button's full width: letting go at 61 rests open at 60, while
  // letting go at exactly 60 closes.
  if (contentOffset().x > kDeleteButtonWidth) {
    targetContentOffset.x = kDeleteButtonWidth;
    setEditing(true);
    return true;
  }
  targetContentOffset = {0, 0};
  // The animated scroll back is posted to the run loop instead of being run inside this callback.
  // The weak pointer covers a view destroyed in the meantime.
  platform::RunLoop::main().postAfterDetached(
      kSnapBackDelay,
      [weak = std::weak_ptr(
           std::static_pointer_cast<VELCollectionViewCellScrollView>(shared_from_this()))] {
        if (const auto scrollView = weak.lock()) scrollView->setContentOffset({0, 0}, true);
      });
  setEditing(false);
  return true;
}

bool VELCollectionViewCellScrollView::touchesShouldCancelInContentView(
    const platform::View& view) const {
  // Buttons give up their touch, so that a drag starting on one can still scroll.
  if (dynamic_cast<const platform::Button*>(&view)) return true;
  return ScrollView::touchesShouldCancelInContentView(view);
}

std::optional<bool> VELCollectionViewCellScrollView::gestureRecognizerShouldBegin(
    platform::GestureRecognizer& recognizer) {
  // The checks below concern the swipe alone; other recognizers, such as the tap, may begin at
  // once.
  if (&recognizer != panGestureRecognizer().get()) return true;
  const auto delegate = editingDelegate();
  const auto collection = collectionView();
  if (!delegate || !collection || !indexPath_ ||
      !delegate->vel_canEditCell(*collection, *indexPath_).value_or(false)) {
    return false;
  }
  // While another cell is open, the first swipe here only closes it; a further swipe is needed to
  // open this one.
  if (collection->isEditing() && !editing_) {
    collection->setEditing(false, true);
    return false;
  }
  return ScrollView::gestureRecognizerShouldBegin(recognizer);
}

std::optional<bool> VELCollectionViewCellScrollView::gestureRecognizerShouldReceiveTouch(
    platform::GestureRecognizer& recognizer, const platform::Touch& touch) {
  if (&recognizer == tap_.get()) {
    // Walks up from the touched view, so a touch on something inside the button counts as the
    // button's; the walk ends at this view.
    for (auto view = touch.view(); view; view = view->superview()) {
      if (view == deleteButton_) return false;
      if (view.get() == this) break;
    }
  }
  return ScrollView::gestureRecognizerShouldReceiveTouch(recognizer, touch);
}

void VELCollectionViewCellScrollView::handleTapGesture(platform::GestureRecognizer& recognizer) {
  if (recognizer.state() != platform::kGestureRecognizerStateRecognized) return;
  // A tap has no separate press and release here, so the three steps run in a row. While the
  // container is open the two highlight steps do nothing and didSelectCell just closes it.
  shouldHighlightCell();
  shouldUnhighlightCell();
  didSelectCell();
}

bool VELCollectionViewCellScrollView::delegateAllowsHighlight(
    VELCollectionViewCellEditingDelegate& delegate, VELCollectionView& collectionView) {
  // Callers must have checked indexPath_, since it is dereferenced here without a test.
  return delegate.vel_shouldHighlightCell(collectionView, *indexPath_).value_or(false);
}

void VELCollectionViewCellScrollView::shouldHighlightCell() {
  const auto delegate = editingDelegate();
  const auto collection = collectionView();
  if (editing_ || !delegate || !collection || !indexPath_) return;
  if (delegateAllowsHighlight(*delegate, *collection)) {
    delegate->vel_didHighlightCell(*collection, *indexPath_);
  }
}

void VELCollectionViewCellScrollView::shouldUnhighlightCell() {
  const auto delegate = editingDelegate();
  const auto collection = collectionView();
  if (editing_ || !delegate || !collection || !indexPath_) return;
  if (delegateAllowsHighlight(*delegate, *collection)) {
    delegate->vel_didUnhighlightCell(*collection, *indexPath_);
  }
}

void VELCollectionViewCellScrollView::didSelectCell() {
  // A tap on an open container is used up by closing it and selects nothing.
  if (editing_) {
    setEditing(false, true);
    return;
  }
  const auto delegate = editingDelegate();
  const auto collection = collectionView();
  if (!delegate || !collection || !indexPath_) return;
  if (delegate->vel_shouldSelectCell(*collection, *indexPath_).value_or(false)) {
    delegate->vel_didSelectCell(*collection, *indexPath_);
  }
  // Runs even when the delegate refused the selection, so a tap on a closed cell also closes an
  // open one elsewhere in the collection.
  closeCollectionEditing();
}

void VELCollectionViewCellScrollView::closeCollectionEditing() {
  if (const auto collection = collectionView(); collection && collection->isEditing()) {
    collection->setEditing(false, true);
  }
}

void VELCollectionViewCellScrollView::handleDeleteCell() {
  const auto delegate = editingDelegate();
  const auto collection = collectionView();
  // Only reports the tap; the container stays open and the item stays in place until the delegate
  // acts.
  if (delegate && collection && indexPath_) delegate->vel_didDeleteCell(*collection, *indexPath_);
}
