/*
 * Declares a collection cell that wraps a content view chosen by its object, together with the
 * class object that creates such cells and works out their height without a cell. The collection
 * side drives the cell through set-up, attributes, object updates and reuse, while a swipe
 * container drives it through the vel_ editing delegate methods. Both sides share the card and the
 * weakly held collection, model and actions. setUp must run before the first accessibility update,
 * which relies on the traits it saves.
 */
#pragma once

#include <memory>
#include <optional>

#include "loom/LMCollectionViewActions.h"
#include "loom/LMCollectionViewCell.h"
#include "loom/LMCollectionViewModel.h"
#include "loom/LMGroupedCellAppearance.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "ui-toolkit/collection/VELCollectionViewCell.h"
#include "ui-toolkit/collection/VELCollectionViewCellEditingDelegate.h"
#include "ui-toolkit/collection/VELCollectionViewCellScrollView.h"

class VELCollectionView;

// Has no fields of its own, so one shared constant object serves all cells.
class VELBlankCollectionViewCellClass : public LMCollectionViewCellClass {
 public:
  static const VELBlankCollectionViewCellClass& shared();
  std::string_view name() const override { return "VELBlankCollectionViewCell"; }
  const ViewClass* superclass() const override;
  std::shared_ptr<platform::CollectionReusableView> makeView(
      const platform::Rect& frame) const override;
  // With the object's class in the reuse identifier, a recycled cell tends to meet the kind of
  // object it showed before and can keep its card.
  std::optional<bool> shouldAppendObjectClassToReuseIdentifier() const override { return true; }
  // The content view class's height for the object at the width; 0 when it doesn't say.
  float heightForObject(const LMObjectPtr& object, float itemWidth) const;
};

// A card item that hosts the content view named by its object, inset by the card border. With a
// swipe-to-delete container the card slides inside it, and the cell answers the container's
// questions from the collection's controller, model and actions.
class VELBlankCollectionViewCell : public platform::CollectionViewCell,
                                   public VELCollectionViewCell,
                                   public VELCollectionViewCellEditingDelegate,
                                   public LMCollectionViewCell,
                                   public LMGroupedCellAppearance {
 public:
  // Used for fading the selected background both in and out.
  static constexpr double kHighlightDuration = 0.3;

  const platform::ViewClass& metadata() const override {
    return VELBlankCollectionViewCellClass::shared();
  }

  const std::shared_ptr<platform::View>& cardContentView() const { return cardContentView_; }
  const platform::EdgeInsets& cardContentInset() const { return cardContentInset_; }
  void setCardContentInset(const platform::EdgeInsets& inset);
  bool isEditing() const { return editing_; }
  // Only records the flag. The overload with two arguments moves the container and does not set
  // it, so isEditing does not follow that call.
  void setEditing(bool editing) { editing_ = editing; }
  // Opens or closes the swipe-to-delete container.
  void setEditing(bool editing, bool animated);

  // Tells callers that this kind of cell accepts a container; scrollableContainerView may still be
  // null.
  bool takesScrollableContainerView() const override { return true; }
  std::shared_ptr<VELCollectionViewCellScrollView> scrollableContainerView() const override {
    return scrollableContainerView_;
  }
  // The card moves into the container, which asks this cell about editing.
  void setScrollableContainerView(std::shared_ptr<VELCollectionViewCellScrollView> container);

  void setUp(const platform::Rect& frame) override;
  bool shouldUpdateCellWithObject(const LMObjectPtr& object) override;
  void prepareForReuse() override;
  void layoutSubviews() override;
  void applyLayoutAttributes(const platform::CollectionViewLayoutAttributes& attributes) override;
  void setHighlighted(bool highlighted) override;
  void setSelected(bool selected) override;

  // These three lookups return null while the cell has no collection to find, so callers must
  // check. Later calls reuse the remembered result as long as its target is alive.
  std::shared_ptr<VELCollectionView> vel_collectionView();
  std::shared_ptr<LMCollectionViewActions> vel_actions();
  std::shared_ptr<LMCollectionViewModel> vel_model();
  // Looks at the item the cell shows now. Selecting, highlighting and the button trait all depend
  // on it.
  bool cellIsActionable();

  std::optional<bool> vel_canEditCell(VELCollectionView& collectionView,
                                      const platform::IndexPath& indexPath) override;
  bool vel_willBeginEditingCell(VELCollectionView& collectionView,
                                const platform::IndexPath& indexPath) override;
  bool vel_didEndEditingCell(VELCollectionView& collectionView,
                             const platform::IndexPath& indexPath) override;
  std::optional<bool> vel_shouldSelectCell(VELCollectionView& collectionView,
                                           const platform::IndexPath& indexPath) override;
  bool vel_didSelectCell(VELCollectionView& collectionView,
                         const platform::IndexPath& indexPath) override;
  // An empty result means the delegate gave no answer or there is none, and leaves the choice to
  // the caller.
  std::optional<bool> vel_shouldDeselectCell(VELCollectionView& collectionView,
                                             const platform::IndexPath& indexPath) override;
  bool vel_didDeselectCell(VELCollectionView& collectionView,
                           const platform::IndexPath& indexPath) override;
  bool vel_didDeleteCell(VELCollectionView& collectionView,
                         const platform::IndexPath& indexPath) override;
  std::optional<bool> vel_shouldHighlightCell(VELCollectionView& collectionView,
                                              const platform::IndexPath& indexPath) override;
  bool vel_didHighlightCell(VELCollectionView& collectionView,
                            const platform::IndexPath& indexPath) override;
  bool vel_didUnhighlightCell(VELCollectionView& collectionView,
                              const platform::IndexPath& indexPath) override;

 private:
  // The parent for the card, which changes when a container is set or removed.
  platform::View& cardHostView() const;
  platform::Rect vel_cardContentViewFrame() const;
  void fadeSelectedBackground(float alpha, std::function<void(bool)> completion = {});
  // The content view's label, value and traits (the cell's own traits when it has none), with
  // the button trait while the item has an action.
  void updateAccessibilityFromContentView();

  // Null until an object names a content view class, and again after one that names none.
  std::shared_ptr<platform::View> cardContentView_;
  // Set only while there is no card; the next object update uses it and clears it.
  std::shared_ptr<platform::CollectionViewLayoutAttributes> viewLoadLayoutAttributes_;
  bool shouldUnhighlightCell_ = false;
  bool editing_ = false;
  std::shared_ptr<VELCollectionViewCellScrollView> scrollableContainerView_;
  // Weak, so the cell does not keep the collection or anything behind it alive. Reuse clears the
  // other two but not this one.
  std::weak_ptr<VELCollectionView> vel_collectionView_;
  std::weak_ptr<LMCollectionViewActions> vel_actions_;
  std::weak_ptr<LMCollectionViewModel> vel_model_;
  // Applied to the content view's bounds to give the card's frame.
  platform::EdgeInsets cardContentInset_;
  // The cell's own traits as they were at set-up, used when the card gives none.
  std::uint64_t cellAccessibilityTraits_ = 0;
};
