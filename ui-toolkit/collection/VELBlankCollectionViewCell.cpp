/*
 * Hosts one content view, the card, inside a collection cell and swaps it when an object names
 * another content view class. Updates, layout attributes, highlight and selection are passed down
 * to the card, and its accessibility is copied back up to the cell. Questions from the swipe
 * container are answered by walking from the cell to its collection view, and from there to the
 * controller's actions and the data source's model, all remembered weakly. Attributes and objects
 * may arrive in either order, so attributes that come before a card exists are kept for it.
 */
#include "ui-toolkit/collection/VELBlankCollectionViewCell.h"

#include "ui-toolkit/collection/VELCollectionView.h"
#include "ui-toolkit/collection/VELCollectionViewCellStyle.h"
#include "ui-toolkit/collection/VELCollectionViewColumnLayout.h"
#include "ui-toolkit/collection/VELCollectionViewColumnModel.h"
#include "ui-toolkit/collection/VELCollectionViewController.h"
#include "ui-toolkit/collection/VELCollectionViewLayoutAttributes.h"
#include "ui-toolkit/content-views/VELContentView.h"
#include "ui-toolkit/content-views/VELContentViewObject.h"

namespace {

// Content views that are reusable views take the attributes too.
void giveAttributes(platform::View& view, const platform::CollectionViewLayoutAttributes& attrs) {
  if (auto* reusable = dynamic_cast<platform::CollectionReusableView*>(&view)) {
    reusable->applyLayoutAttributes(attrs);
  }
}

}  // namespace

const VELBlankCollectionViewCellClass& VELBlankCollectionViewCellClass::shared() {
  static const VELBlankCollectionViewCellClass metadata;
  return metadata;
}

// Names the platform's cell class as the superclass, although the C++ base of this type is
// LMCollectionViewCellClass.
const platform::ViewClass* VELBlankCollectionViewCellClass::superclass() const {
  return &platform::CollectionViewCellClass::shared();
}

std::shared_ptr<platform::CollectionReusableView> VELBlankCollectionViewCellClass::makeView(
    const platform::Rect& frame) const {
  return platform::View::make<VELBlankCollectionViewCell>(frame);
}

float VELBlankCollectionViewCellClass::heightForObject(const LMObjectPtr& object,
                                                       float itemWidth) const {
  const auto* viewClass = VELContentViewObject::contentViewClassOf(object.get());
  // An object without a content view class, or a class that gives no height, yields 0.
  return viewClass ? viewClass->heightForObject(object, itemWidth).value_or(0) : 0;
}

// The one place that decides where the card lives: in the container's content view if there is a
// container, otherwise directly in the cell's. Add the card through this so both setups keep
// working.
platform::View& VELBlankCollectionViewCell::cardHostView() const {
  return scrollableContainerView_ ? *scrollableContainerView_->contentView() : *contentView();
}

// Measured from the cell's own content view even when the card sits in the container, whose frame
// is set to these same bounds when it is installed.
platform::Rect VELBlankCollectionViewCell::vel_cardContentViewFrame() const {
  return contentView()->bounds().insetBy(cardContentInset_);
}

void VELBlankCollectionViewCell::setCardContentInset(const platform::EdgeInsets& inset) {
  if (inset == cardContentInset_) return;
  cardContentInset_ = inset;
  // Without a card the inset is only stored; shouldUpdateCellWithObject uses it when it builds
  // one.
  if (cardContentView_) cardContentView_->setFrame(vel_cardContentViewFrame());
}

// Only forwards to the container and leaves editing_ alone; without a container it does nothing.
void VELBlankCollectionViewCell::setEditing(bool editing, bool animated) {
  if (scrollableContainerView_) scrollableContainerView_->setEditing(editing, animated);
}

// Replaces the container, or removes it when given null. The cell must already be owned by a
// shared_ptr, since shared_from_this is used here.
void VELBlankCollectionViewCell::setScrollableContainerView(
    std::shared_ptr<VELCollectionViewCellScrollView> container) {
  if (scrollableContainerView_) scrollableContainerView_->removeFromSuperview();
  scrollableContainerView_ = std::move(container);
  if (scrollableContainerView_) {
    const auto self = std::static_pointer_cast<VELBlankCollectionViewCell>(shared_from_this());
    // This shared_ptr shares ownership with the cell but points at its editing delegate base.
    scrollableContainerView_->setEditingDelegate(
        std::shared_ptr<VELCollectionViewCellEditingDelegate>(self, this));
    scrollableContainerView_->setFrame(contentView()->bounds());
    contentView()->addSubview(scrollableContainerView_);
  }
  // Runs after the member has changed, so cardHostView already gives the new host: the new
  // container's content view, or the cell's own after a null. Without this step the card would
  // stay in the container just removed.
  if (cardContentView_) cardHostView().addSubview(cardContentView_);
}

void VELBlankCollectionViewCell::setUp(const platform::Rect& frame) {
  CollectionViewCell::setUp(frame);
  // Saved before any card has changed them. updateAccessibilityFromContentView overwrites the
  // cell's traits, so they could not be read back later.
  cellAccessibilityTraits_ = accessibilityTraits();
}

void VELBlankCollectionViewCell::updateAccessibilityFromContentView() {
  const auto* content = cardContentView_.get();
  // With no card, the label and value are cleared, so nothing from an earlier card is left on the
  // cell.
  setAccessibilityLabel(content ? content->accessibilityLabel() : std::nullopt);
  setAccessibilityValue(content ? content->accessibilityValue() : std::nullopt);
  const std::uint64_t contentTraits = content ? content->accessibilityTraits() : 0;
  // Traits of 0 on the card count as none given. The sum starts afresh from the card's or the
  // saved traits each time, so the button trait goes away again once the item has no action.
  std::uint64_t traits = contentTraits != 0 ? contentTraits : cellAccessibilityTraits_;
  if (cellIsActionable()) traits |= platform::AccessibilityTraitButton;
  setAccessibilityTraits(traits);
}

void VELBlankCollectionViewCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  // Whether the item has an action is known only once the cell sits in its collection.
  updateAccessibilityFromContentView();
}

// Keeps the current card when its class is the one the object names, compared by the address of
// the class object, and otherwise drops it and builds a new one. An object that names no class
// leaves the cell empty. The result is true in all cases.
bool VELBlankCollectionViewCell::shouldUpdateCellWithObject(const LMObjectPtr& object) {
  const auto* viewClass = VELContentViewObject::contentViewClassOf(object.get());
  if (cardContentView_ && (!viewClass || &cardContentView_->metadata() != viewClass)) {
    cardContentView_->removeFromSuperview();
    cardContentView_ = nullptr;
  }
  if (!cardContentView_ && viewClass) {
    cardContentView_ = viewClass->makeContentView();
    cardContentView_->setFrame(vel_cardContentViewFrame());
    // Hands over the attributes that applyLayoutAttributes kept because there was no card yet.
    if (viewLoadLayoutAttributes_) giveAttributes(*cardContentView_, *viewLoadLayoutAttributes_);
    cardContentView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                          platform::AutoresizingFlexibleHeight);
    cardHostView().addSubview(cardContentView_);
  }
  // Dropped whether or not a card was built, so they can't reach a card made for a later object.
  viewLoadLayoutAttributes_ = nullptr;
  if (cardContentView_) {
    // A card that is not a content view stays on screen but is not given the object.
    if (auto* content = VELContentViewOf(*cardContentView_)) content->updateViewWithObject(object);
  }
  updateAccessibilityFromContentView();
  setNeedsLayout();
  return true;
}

// The card stays in place, so the next object of the same class can use it again. The actions and
// model are forgotten and looked up anew on the next request, while the collection view is still
// remembered.
void VELBlankCollectionViewCell::prepareForReuse() {
  CollectionViewCell::prepareForReuse();
  if (cardContentView_) {
    if (auto* content = VELContentViewOf(*cardContentView_)) content->prepareForReuse();
  }
  vel_actions_.reset();
  vel_model_.reset();
}

void VELBlankCollectionViewCell::applyLayoutAttributes(
    const platform::CollectionViewLayoutAttributes& attributes) {
  CollectionViewCell::applyLayoutAttributes(attributes);
  // The toolkit's own attributes also carry the item count, so the cell's subviews can be laid out
  // by position; other attributes take the overload without one.
  if (const auto* card = dynamic_cast<const VELCollectionViewLayoutAttributes*>(&attributes)) {
    VELCollectionViewLayoutAttributes::layoutSubviewsOfCell(*this, attributes.indexPath().item(),
                                                            card->numberOfItems());
  } else {
    VELCollectionViewLayoutAttributes::layoutSubviewsOfCell(*this);
  }
  if (cardContentView_) {
    giveAttributes(*cardContentView_, attributes);
  } else {
    // Kept as a copy because the argument is only a reference and the card may be built after this
    // call has returned.
    viewLoadLayoutAttributes_ = attributes.copy();
  }
  setIsAccessibilityElement(true);
  updateAccessibilityFromContentView();
}

void VELBlankCollectionViewCell::setHighlighted(bool highlighted) {
  CollectionViewCell::setHighlighted(highlighted);
  if (cardContentView_) {
    if (auto* content = VELContentViewOf(*cardContentView_)) content->setHighlighted(highlighted);
  }
}

void VELBlankCollectionViewCell::setSelected(bool selected) {
  CollectionViewCell::setSelected(selected);
  if (cardContentView_) {
    if (auto* content = VELContentViewOf(*cardContentView_)) content->setSelected(selected);
  }
}

// Only a successful lookup is remembered. A call made before the cell is in a collection returns
// null and the next call tries again.
std::shared_ptr<VELCollectionView> VELBlankCollectionViewCell::vel_collectionView() {
  if (auto remembered = vel_collectionView_.lock()) return remembered;
  auto found = std::dynamic_pointer_cast<VELCollectionView>(
      VELCollectionViewCellStyle::parentCollectionViewForCell(*this));
  if (found) vel_collectionView_ = found;
  return found;
}

// Goes from the collection's delegate, which must be a VELCollectionViewController, to that
// controller's actions; with any other delegate the result is null.
std::shared_ptr<LMCollectionViewActions> VELBlankCollectionViewCell::vel_actions() {
  if (auto remembered = vel_actions_.lock()) return remembered;
  const auto collection = vel_collectionView();
  const auto controller =
      collection ? std::dynamic_pointer_cast<VELCollectionViewController>(collection->delegate())
                 : nullptr;
  if (!controller) return nullptr;
  auto actions = controller->actions();
  vel_actions_ = actions;
  return actions;
}

// The model is the collection's data source, if that is an LMCollectionViewModel; otherwise the
// result is null and is not remembered.
std::shared_ptr<LMCollectionViewModel> VELBlankCollectionViewCell::vel_model() {
  if (auto remembered = vel_model_.lock()) return remembered;
  const auto collection = vel_collectionView();
  auto model = collection
                   ? std::dynamic_pointer_cast<LMCollectionViewModel>(collection->dataSource())
                   : nullptr;
  if (model) vel_model_ = model;
  return model;
}

// True only if the collection, model and actions are all found, the item has an object, and its
// record holds a tap, detail or navigate action, as a function or a selector. An object that
// isObjectActionable accepts but whose record has none of the six still counts as not actionable.
bool VELBlankCollectionViewCell::cellIsActionable() {
  const auto collection = vel_collectionView();
  const auto model = vel_model();
  const auto actions = vel_actions();
  if (!collection || !model || !actions) return false;
  const auto object = model->objectAtIndexPath(collection->indexPathForCell(*this));
  if (!object || !actions->isObjectActionable(object)) return false;
  const auto record = actions->actionForObjectOrClassOfObject(object);
  return record && (record->tapAction || record->tapSelector || record->detailAction ||
                    record->detailSelector || record->navigateAction || record->navigateSelector);
}

// Refuses when the controller's column layout has a minimum other than one column: with a minimum
// of 2 the data source is not even asked. With 1, or another kind of layout, the data source
// decides, and no answer means no.
std::optional<bool> VELBlankCollectionViewCell::vel_canEditCell(
    VELCollectionView& collectionView, const platform::IndexPath& indexPath) {
  if (const auto controller =
          std::dynamic_pointer_cast<VELCollectionViewController>(collectionView.delegate())) {
    const auto columns =
        std::dynamic_pointer_cast<VELCollectionViewColumnLayout>(controller->layout());
    if (columns && columns->minimumNumberOfColumns() != 1) return false;
  }
  const auto editable =
      std::dynamic_pointer_cast<VELCollectionViewDataSource>(collectionView.dataSource());
  return editable ? editable->canEditRowAtIndexPath(collectionView, indexPath).value_or(false)
                  : false;
}

bool VELBlankCollectionViewCell::vel_willBeginEditingCell(VELCollectionView& collectionView,
                                                          const platform::IndexPath&) {
  // Switches the whole collection view into editing, not just this cell; vel_didEndEditingCell
  // switches it back.
  collectionView.setEditing(true);
  return true;
}

bool VELBlankCollectionViewCell::vel_didEndEditingCell(VELCollectionView& collectionView,
                                                       const platform::IndexPath&) {
  collectionView.setEditing(false);
  return true;
}

// An item without an action is refused before the delegate is asked. For the rest, a missing
// delegate or one with no answer means yes.
std::optional<bool> VELBlankCollectionViewCell::vel_shouldSelectCell(
    VELCollectionView& collectionView, const platform::IndexPath& indexPath) {
  if (!cellIsActionable()) return false;
  const auto delegate = collectionView.delegate();
  return delegate ? delegate->shouldSelectItemAtIndexPath(collectionView, indexPath).value_or(true)
                  : true;
}

bool VELBlankCollectionViewCell::vel_didSelectCell(VELCollectionView& collectionView,
                                                   const platform::IndexPath& indexPath) {
  // Checked again here, so the delegate does not hear of a selection on an item without an action.
  if (!cellIsActionable()) return true;
  if (const auto delegate = collectionView.delegate()) {
    delegate->didSelectItemAtIndexPath(collectionView, indexPath);
  }
  return true;
}

// Passes the delegate's answer on as it is, including no answer; unlike selecting, this does not
// depend on the item having an action.
std::optional<bool> VELBlankCollectionViewCell::vel_shouldDeselectCell(
    VELCollectionView& collectionView, const platform::IndexPath& indexPath) {
  const auto delegate = collectionView.delegate();
  return delegate ? delegate->shouldDeselectItemAtIndexPath(collectionView, indexPath)
                  : std::nullopt;
}

bool VELBlankCollectionViewCell::vel_didDeselectCell(VELCollectionView& collectionView,
                                                     const platform::IndexPath& indexPath) {
  if (const auto delegate = collectionView.delegate()) {
    delegate->didDeselectItemAtIndexPath(collectionView, indexPath);
  }
  return true;
}

bool VELBlankCollectionViewCell::vel_didDeleteCell(VELCollectionView& collectionView,
                                                   const platform::IndexPath& indexPath) {
  const auto model = std::dynamic_pointer_cast<VELCollectionViewColumnModel>(vel_model());
  if (!model) return true;
  // The model must change first, because the collection is then told to delete exactly the index
  // paths that the model reports as removed. Any model other than a column model is left alone and
  // nothing is deleted.
  const auto removed = model->removeObjectAtIndexPath(indexPath);
  collectionView.deleteItemsAtIndexPaths(removed);
  return true;
}

// Follows the same rule as vel_shouldSelectCell: an action is required, and then yes unless the
// delegate says no.
std::optional<bool> VELBlankCollectionViewCell::vel_shouldHighlightCell(
    VELCollectionView& collectionView, const platform::IndexPath& indexPath) {
  if (!cellIsActionable()) return false;
  const auto delegate = collectionView.delegate();
  return delegate
             ? delegate->shouldHighlightItemAtIndexPath(collectionView, indexPath).value_or(true)
             : true;
}

void VELBlankCollectionViewCell::fadeSelectedBackground(float alpha,
                                                        std::function<void(bool)> completion) {
  // The animation captures its own reference, so it keeps working on this container even if the
  // cell's container is replaced meanwhile.
  const auto container = scrollableContainerView_;
  platform::View::animate(
      kHighlightDuration,
      [container, alpha] {
        if (container) container->selectedBackgroundView()->setAlpha(alpha);
      },
      std::move(completion));
}

bool VELBlankCollectionViewCell::vel_didHighlightCell(VELCollectionView&,
                                                      const platform::IndexPath&) {
  setHighlighted(true);
  // Held weakly so that a running fade does not keep the cell alive; if the cell is gone by the
  // end, the completion does nothing.
  const auto weak =
      std::weak_ptr(std::static_pointer_cast<VELBlankCollectionViewCell>(shared_from_this()));
  fadeSelectedBackground(1, [weak](bool) {
    const auto self = weak.lock();
    if (!self || !self->shouldUnhighlightCell_) return;
    self->setHighlighted(false);
    self->shouldUnhighlightCell_ = false;
    self->fadeSelectedBackground(0);
  });
  return true;
}

bool VELBlankCollectionViewCell::vel_didUnhighlightCell(VELCollectionView&,
                                                        const platform::IndexPath&) {
  shouldUnhighlightCell_ = true;
  return true;
}
