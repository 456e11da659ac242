/*
 * Declares the scrolling container that sits in a collection cell and turns swipes and taps into
 * calls on an editing delegate. The view acts as its own scroll delegate and as the delegate of
 * its tap recognizer, so the callbacks and the editing flag live in one object. The cell style has
 * to call collectionViewWillDisplayCell for each item shown, because the stored collection view
 * and index path decide whom and what the delegate calls are about.
 */
#pragma once

#include <memory>
#include <optional>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui-toolkit/collection/VELCollectionViewCellEditingDelegate.h"

class VELCollectionView;

class VELCollectionViewCellScrollViewClass : public platform::ScrollViewClass {
 public:
  static const VELCollectionViewCellScrollViewClass& shared();
  std::string_view name() const override { return "VELCollectionViewCellScrollView"; }
  const ViewClass* superclass() const override { return &ScrollViewClass::shared(); }
};

// The swipe-to-delete container of a collection cell: a horizontal scroll view whose content
// slides left to reveal a delete button pinned to its right edge. It closes on a tap, on any
// collection drag start and when a swipe starts in another cell.
class VELCollectionViewCellScrollView : public platform::ScrollView,
                                        public platform::ScrollViewDelegate {
 public:
  // Used as the button's width, as the extra content width and as the offset at which an open
  // container rests, so the three stay equal.
  static constexpr float kDeleteButtonWidth = 60;
  static constexpr double kSnapBackDelay = 0;

  const platform::ViewClass& metadata() const override {
    return VELCollectionViewCellScrollViewClass::shared();
  }
  void setUp(const platform::Rect& frame) override;

  bool isEditing() const { return editing_; }
  // Stores the flag and tells the delegate of a change, but doesn't scroll; a caller that wants an
  // open container to slide shut uses the overload below.
  void setEditing(bool editing);
  // Closing scrolls back first.
  void setEditing(bool editing, bool animated);
  // Null once the delegate is gone, so callers test the result each time.
  std::shared_ptr<VELCollectionViewCellEditingDelegate> editingDelegate() const {
    return editingDelegate_.lock();
  }
  void setEditingDelegate(std::weak_ptr<VELCollectionViewCellEditingDelegate> delegate) {
    editingDelegate_ = std::move(delegate);
  }
  const std::shared_ptr<platform::Button>& deleteButton() const { return deleteButton_; }
  const std::shared_ptr<platform::View>& contentView() const { return contentView_; }
  const std::shared_ptr<platform::ImageView>& backgroundImageView() const {
    return backgroundImageView_;
  }
  const std::shared_ptr<platform::ImageView>& selectedBackgroundView() const {
    return selectedBackgroundView_;
  }
  // Null before the first display, after the collection view is destroyed, and when the cell was
  // shown by a collection view of another type.
  std::shared_ptr<VELCollectionView> collectionView() const { return collectionView_.lock(); }
  const std::optional<platform::IndexPath>& indexPath() const { return indexPath_; }

  // Remembers the item and sizes the content for the cell plus the delete button.
  void collectionViewWillDisplayCell(platform::CollectionView& collectionView,
                                     platform::CollectionViewCell& cell,
                                     const platform::IndexPath& indexPath);

  bool scrollViewDidScroll(platform::ScrollView& scrollView) override;
  bool scrollViewWillEndDragging(platform::ScrollView& scrollView, platform::Point velocity,
                                 platform::Point& targetContentOffset) override;
  bool touchesShouldCancelInContentView(const platform::View& view) const override;
  std::optional<bool> gestureRecognizerShouldBegin(
      platform::GestureRecognizer& recognizer) override;
  // The tap leaves touches on the delete button to the button.
  std::optional<bool> gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
                                                          const platform::Touch& touch) override;

  // Acts on the recognized state only, so other state changes of the recognizer are ignored.
  void handleTapGesture(platform::GestureRecognizer& recognizer);
  void handleDeleteCell();

 private:
  void shouldHighlightCell();
  void shouldUnhighlightCell();
  void didSelectCell();
  bool delegateAllowsHighlight(VELCollectionViewCellEditingDelegate& delegate,
                               VELCollectionView& collectionView);
  // Closes whichever cell is open, through the collection view; does nothing unless the
  // collection's own editing flag is set.
  void closeCollectionEditing();

  bool editing_ = false;
  // Weak, so the container doesn't keep its delegate alive.
  std::weak_ptr<VELCollectionViewCellEditingDelegate> editingDelegate_;
  std::shared_ptr<platform::Button> deleteButton_;
  std::shared_ptr<platform::View> contentView_;
  std::shared_ptr<platform::ImageView> backgroundImageView_;
  std::shared_ptr<platform::ImageView> selectedBackgroundView_;
  // Weak, because the collection view holds its cells and a strong pointer back could keep both
  // alive.
  std::weak_ptr<VELCollectionView> collectionView_;
  // Empty until the first display; overwritten at each display, since a reused cell moves to
  // another item.
  std::optional<platform::IndexPath> indexPath_;
  std::shared_ptr<platform::TapGestureRecognizer> tap_;
  platform::NotificationToken dragObserver_;
};
