/*
 * Hosts a collection view and connects it to a model, a layout, a cell style and tap actions.
 * Layout and model may be set before the view loads, when they are only stored; viewDidLoad builds
 * the collection view from them, and later changes go straight to it. The model serves as data
 * source and asks back here for cells, which are made by the factory and styled before they are
 * returned. With no model, the controller itself stands in as an empty data source.
 */
#include "ui-toolkit/collection/VELCollectionViewController.h"

#include "loom/LMCollectionViewCellFactory.h"
#include "platform/core/NotificationCenter.h"
#include "ui-toolkit/collection/VELCardCollectionViewCell.h"
#include "ui-toolkit/collection/VELCollectionViewCell.h"
#include "ui-toolkit/collection/VELCollectionViewsResources.h"

VELCollectionViewController::VELCollectionViewController()
    : defaultStyle_(std::make_shared<VELCollectionViewCellStyle>()) {
  // Content view objects name the card cells from now on.
  VELCardCollectionViewCellClass::shared();
}

// The collection view is shared and may outlive the controller, so it is detached here. It is null
// if the view never loaded.
VELCollectionViewController::~VELCollectionViewController() {
  if (collectionView_) {
    collectionView_->setDataSource({});
    collectionView_->setDelegate({});
  }
}

std::shared_ptr<platform::CollectionViewDataSource>
VELCollectionViewController::collectionDataSource() {
  if (model_) return model_;
  // shared_from_this needs a shared_ptr owner already, so this can't be called from a constructor.
  return std::static_pointer_cast<VELCollectionViewController>(shared_from_this());
}

const std::shared_ptr<LMCollectionViewActions>& VELCollectionViewController::actions() {
  // The controller owns the actions, so they get a weak pointer back; a strong one would form a
  // cycle and keep both alive.
  if (!actions_) actions_ = std::make_shared<LMCollectionViewActions>(weak_from_this());
  return actions_;
}

void VELCollectionViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  // The collection view is constructed with its layout, so a subclass has to call setLayout before
  // this runs.
  PLATFORM_ASSERT(layout_, "set a layout before the collection view loads");
  collectionView_ = platform::View::make<VELCollectionView>(view()->bounds(), layout_);
  collectionView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                       platform::AutoresizingFlexibleHeight);
  collectionView_->setDelegate(
      std::static_pointer_cast<VELCollectionViewController>(shared_from_this()));
  // Picks up a model that was set before the view loaded.
  collectionView_->setDataSource(collectionDataSource());
  collectionView_->setBackgroundColor(VELResources::sharedInstance()->backgroundColor());
  collectionView_->setCellStyle(defaultStyle_);
  view()->addSubview(collectionView_);
}

void VELCollectionViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (!clearsSelectionOnViewWillAppear_ || !collectionView_) return;
  for (const auto& indexPath : collectionView_->indexPathsForSelectedItems()) {
    collectionView_->deselectItemAtIndexPath(indexPath, animated);
  }
}

void VELCollectionViewController::willRotateToInterfaceOrientation(
    platform::InterfaceOrientation orientation, double duration) {
  ViewController::willRotateToInterfaceOrientation(orientation, duration);
  if (collectionView_) collectionView_->reloadData();
}

std::shared_ptr<platform::CollectionViewLayout> VELCollectionViewController::layout() const {
  // The view is asked first because layout_ doesn't follow a layout set directly on the collection
  // view.
  return collectionView_ ? collectionView_->collectionViewLayout() : layout_;
}

void VELCollectionViewController::setLayout(
    std::shared_ptr<platform::CollectionViewLayout> layout) {
  layout_ = std::move(layout);
  if (collectionView_) collectionView_->setCollectionViewLayout(layout_);
}

void VELCollectionViewController::setModel(std::shared_ptr<LMCollectionViewModel> model) {
  model_ = std::move(model);
  // Going through collectionDataSource makes a null model fall back to the controller. A subclass
  // may also call this before the base viewDidLoad has made the collection view; the model then
  // waits in model_.
  if (isViewLoaded() && collectionView_) collectionView_->setDataSource(collectionDataSource());
}

std::shared_ptr<platform::CollectionViewCell> VELCollectionViewController::cellForCollectionView(
    LMCollectionViewModel& /*model*/, platform::CollectionView& collectionView,
    const platform::IndexPath& indexPath, const LMObjectPtr& object) {
  auto cell = LMCollectionViewCellFactory::classCellForObject(collectionView, indexPath, object);
  // The call is virtual, so a subclass's override decorates these cells too. A null cell from the
  // factory is returned undecorated.
  if (cell) willDisplayCell(collectionView, *cell, indexPath);
  return cell;
}

std::int32_t VELCollectionViewController::numberOfItemsInSection(
    platform::CollectionView& /*collectionView*/, std::int32_t /*section*/) {
  // With zero items there is no index path to ask a cell for, which is why cellForItemAtIndexPath
  // can return null.
  return 0;
}

std::shared_ptr<platform::CollectionViewCell> VELCollectionViewController::cellForItemAtIndexPath(
    platform::CollectionView& /*collectionView*/, const platform::IndexPath& /*indexPath*/) {
  return nullptr;
}

// Also reached while a VELCollectionViewColumnModel is set with this controller as its delegate,
// so a subclass's override decides for that model's rows as well.
std::optional<bool> VELCollectionViewController::canEditRowAtIndexPath(
    platform::CollectionView& /*collectionView*/, const platform::IndexPath& /*indexPath*/) {
  return false;
}

const platform::CollectionViewCellClass* VELCollectionViewController::cellClassForItemAtIndexPath(
    platform::CollectionView& /*collectionView*/, VELCollectionViewColumnLayout& /*layout*/,
    const platform::IndexPath& indexPath) {
  // The model is dereferenced below; without one, null tells the layout it is an ordinary cell.
  if (!model_) return nullptr;
  return LMCollectionViewCellFactory::classCellClassForItemAtIndexPath(indexPath, *model_);
}

bool VELCollectionViewController::willDisplayCell(platform::CollectionView& collectionView,
                                                  platform::CollectionViewCell& cell,
                                                  const platform::IndexPath& indexPath) {
  // Cells of other classes keep their own look, as the card style is applied only to
  // VELCollectionViewCell and its subclasses.
  if (dynamic_cast<VELCollectionViewCell*>(&cell)) {
    defaultStyle_->collectionViewWillDisplayCell(collectionView, cell, indexPath);
  }
  return true;
}

std::optional<bool> VELCollectionViewController::shouldSelectItemAtIndexPath(
    platform::CollectionView& /*collectionView*/, const platform::IndexPath& /*indexPath*/) {
  return true;
}

bool VELCollectionViewController::didSelectItemAtIndexPath(platform::CollectionView& collectionView,
                                                           const platform::IndexPath& indexPath) {
  // Uses the accessor, not actions_, which is still null until something first asks for it.
  return actions()->didSelectItemAtIndexPath(collectionView, indexPath);
}

bool VELCollectionViewController::scrollViewWillBeginDragging(
    platform::ScrollView& /*scrollView*/) {
  // Posted with this collection view as sender, passed as the platform base type, so observers can
  // tell which collection is being dragged.
  platform::NotificationCenter::defaultCenter().post(
      kVELCollectionViewWillBeginDraggingNotification,
      static_cast<const platform::CollectionView*>(collectionView_.get()));
  return true;
}
