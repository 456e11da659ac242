/*
 * Runs a screen around one table view. viewDidLoad takes or makes the table, becomes its delegate
 * and gives it a data source: the model if there is one, otherwise the controller. From then on
 * the table calls back here, and most questions about heights, headers and decoration go on to the
 * cell style, which therefore has to be set before loading. Scroll callbacks turn the table's
 * offset into the navigation header's shadow, and rotation callbacks feed a snapshot helper that
 * asks back for its views and insets.
 */
#include "ui-toolkit/table/VELTableViewController.h"

#include <algorithm>
#include <limits>

#include "loom/LMCellFactory.h"
#include "loom/LMMutableTableViewModel.h"
#include "ui-toolkit/common/VELScrollViewKeyboardManager.h"
#include "ui-toolkit/content-views/VELSectionHeaderContentViewObject.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"
#include "ui-toolkit/navigation/VELUINavigationHeaderView.h"

VELTableViewController::VELTableViewController(platform::TableViewStyle style)
    : tableViewStyle_(style), cellStyle_(std::make_shared<VELTableCellStyle>()) {
  // An empty edge set: the view is not extended under the surrounding bars.
  setEdgesForExtendedLayout(0);
}

VELTableViewController::~VELTableViewController() {
  // The table is shared and may outlive the controller, so both links are cut here. The check
  // covers a controller whose view never loaded.
  if (tableView_) {
    tableView_->setDataSource({});
    tableView_->setDelegate({});
  }
}

std::shared_ptr<platform::TableViewDataSource> VELTableViewController::tableDataSource() {
  if (model_) return model_;
  // shared_from_this needs an owning shared_ptr, so this must not be reached from a constructor.
  return std::static_pointer_cast<VELTableViewController>(shared_from_this());
}

// An override must leave a table behind through setTableView, because viewDidLoad dereferences
// tableView_ straight afterwards.
void VELTableViewController::loadTableView() {
  setTableView(platform::View::make<VELTableView>({}, tableViewStyle_));
}

void VELTableViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  const auto self = std::static_pointer_cast<VELTableViewController>(shared_from_this());
  snapshotRotation_.setDelegate(self);
  // A table set before loading is kept; the style given to the constructor then goes unused.
  if (!tableView_) loadTableView();
  tableView_->setFrame(view()->bounds());
  // The style goes in ahead of the delegate and data source, so it is in place before the table
  // can ask for cells or heights.
  tableView_->setCellStyle(cellStyle_);
  tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                  platform::AutoresizingFlexibleHeight);
  tableView_->setDelegate(self);
  tableView_->setDataSource(tableDataSource());
  view()->addSubview(tableView_);
  tableViewAnimations_ = VELTableViewAnimations::create(self, tableView_, view());
  cellStyle_->metadata().prepareTableView(*tableView_);
  // Catches up with a setRespondsToKeyboardEvents(true) made before loading, which could do no
  // more than store the flag.
  if (respondsToKeyboardEvents_) vel_startHandlingKeyboardEventsWithDelegate(*tableView_, self);
}

void VELTableViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  tableView_->setShowsVerticalScrollIndicator(true);
  // No sections means nothing has been loaded yet. A table that already has sections is not
  // reloaded, so data changed while the screen was away needs its own reload.
  if (tableView_->numberOfSections() == 0) {
    tableView_->reloadData();
  } else if (clearsSelectionOnViewWillAppear_) {
    if (const auto selected = tableView_->indexPathForSelectedRow()) {
      tableView_->deselectRowAtIndexPath(*selected, animated);
    }
  }
}

void VELTableViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  tableView_->flashScrollIndicators();
  // Set once the appearance is complete and cleared as soon as disappearance starts, so the drag
  // callbacks leave the header alone during transitions.
  isViewVisible_ = true;
}

void VELTableViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  tableView_->setShowsVerticalScrollIndicator(false);
  isViewVisible_ = false;
}

void VELTableViewController::willRotateToInterfaceOrientation(
    platform::InterfaceOrientation orientation, double duration) {
  ViewController::willRotateToInterfaceOrientation(orientation, duration);
  // All three rotation callbacks run the base class first and then pass the same arguments to the
  // helper. A subclass that overrides one without calling up leaves the helper without that stage.
  snapshotRotation_.willRotateToInterfaceOrientation(orientation, duration);
}

void VELTableViewController::willAnimateRotationToInterfaceOrientation(
    platform::InterfaceOrientation orientation, double duration) {
  ViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
  snapshotRotation_.willAnimateRotationToInterfaceOrientation(orientation, duration);
}

void VELTableViewController::didRotateFromInterfaceOrientation(
    platform::InterfaceOrientation orientation) {
  ViewController::didRotateFromInterfaceOrientation(orientation);
  snapshotRotation_.didRotateFromInterfaceOrientation(orientation);
}

void VELTableViewController::setModel(std::shared_ptr<LMTableViewModel> model) {
  model_ = std::move(model);
  // Switches the source without calling reloadData. Before loading, the model is just stored and
  // viewDidLoad picks it up.
  if (isViewLoaded() && tableView_) tableView_->setDataSource(tableDataSource());
}

void VELTableViewController::setRespondsToKeyboardEvents(bool responds) {
  // Ignoring an unchanged value keeps starts and stops paired, so handling is not started twice
  // for one table.
  if (responds == respondsToKeyboardEvents_) return;
  respondsToKeyboardEvents_ = responds;
  if (!isViewLoaded() || !tableView_) return;
  if (responds) {
    vel_startHandlingKeyboardEventsWithDelegate(
        *tableView_, std::static_pointer_cast<VELTableViewController>(shared_from_this()));
  } else {
    vel_stopHandlingKeyboardEvents(*tableView_);
  }
}

std::optional<std::shared_ptr<VELUINavigationController>>
VELTableViewController::vel_navigationController() const {
  // The leading :: reaches the free function; without it, name lookup would stop at this member,
  // which takes no argument.
  return ::vel_navigationController(*this);
}

std::optional<std::shared_ptr<platform::View>> VELTableViewController::headerView() const {
  const auto navigation = ::vel_navigationController(*this);
  if (!navigation) return std::nullopt;
  return navigation->headerView();
}

void VELTableViewController::setNavigationBarBottomShadowHidden(bool hidden, bool animated) {
  const auto header = headerView();
  // The cast gives null for a missing header as well as for one of another type, and in both cases
  // the call does nothing.
  auto* headerView = header ? dynamic_cast<VELUINavigationHeaderView*>(header->get()) : nullptr;
  if (!headerView) return;
  headerView->setBottomShadowHidden(hidden, animated);
  // The offset is applied here and not in its setter, so a new offset shows from the next shadow
  // change.
  headerView->setBottomShadowOffset(headerShadowOffset_);
}

std::shared_ptr<platform::View> VELTableViewController::containerViewForSnapshotRotation(
    LMSnapshotRotation& /*rotation*/) {
  return view();
}

std::shared_ptr<platform::View> VELTableViewController::rotatingViewForSnapshotRotation(
    LMSnapshotRotation& /*rotation*/) {
  return tableView_;
}

// Finds the strips at the left and right that must not stretch while the snapshot changes width.
// With a table 320 wide, content ending at 300 and 290, and frames 320 and 480 wide, the gap is
// 30, the right inset 30 and the left inset 320 - 30 - 1 = 289, which leaves one point to stretch.
std::optional<platform::EdgeInsets> VELTableViewController::fixedInsetsForSnapshotRotation(
    LMSnapshotRotation& rotation) {
  const auto cells = tableView_->visibleCells();
  // Without this return contentEnd would stay at the largest float and the gap would be
  // meaningless.
  if (cells.empty()) return platform::EdgeInsets{};
  float contentEnd = std::numeric_limits<float>::max();
  for (const auto& cell : cells) {
    const auto& content = cell->contentView();
    const auto point =
        content->convertPointToView({content->bounds().size.width, 0}, tableView_.get());
    // The leftmost content edge wins, so whatever lies right of the content in each visible cell
    // falls inside the fixed right strip.
    contentEnd = std::min(contentEnd, point.x);
  }
  const float gap = tableView_->bounds().size.width - contentEnd;
  // The narrower frame is used so that the insets fit both snapshots.
  const float width =
      std::min(rotation.frameBeforeRotation().size.width, rotation.frameAfterRotation().size.width);
  return platform::EdgeInsets{0, std::max(0.0F, width - gap - 1), 0, std::max(0.0F, gap)};
}

// A subclass that serves rows without a model must override this together with
// cellForRowAtIndexPath, which otherwise returns null.
std::int32_t VELTableViewController::numberOfRowsInSection(platform::TableView& /*tableView*/,
                                                           std::int32_t /*section*/) {
  return 0;
}

std::shared_ptr<platform::TableViewCell> VELTableViewController::cellForRowAtIndexPath(
    platform::TableView& /*tableView*/, platform::IndexPath /*indexPath*/) {
  return nullptr;
}

std::shared_ptr<platform::TableViewCell> VELTableViewController::cellForTableView(
    LMTableViewModel& /*model*/, platform::TableView& tableView, platform::IndexPath /*indexPath*/,
    const LMObjectPtr& object) {
  return LMCellFactory::classCellForObject(tableView, object);
}

std::optional<float> VELTableViewController::heightForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  // The style's extra is added whether or not there is a model: a 44 point row with 8 extra
  // becomes 52.
  const float extra = cellStyle_->metadata().extraHeightForCellAtIndexPath(indexPath, tableView);
  const float height =
      model_ ? LMCellFactory::classHeightForRowAtIndexPath(tableView, indexPath, *model_)
             : tableView.rowHeight();
  return extra + height;
}

std::optional<float> VELTableViewController::heightForHeaderInSection(
    platform::TableView& tableView, std::int32_t section) {
  // The title has the same origin as in viewForHeaderInSection, so the height and the view are
  // decided from the same text.
  const auto title = model_ ? model_->titleForHeaderInSection(tableView, section) : std::nullopt;
  return cellStyle_->metadata().heightForHeaderInSection(tableView, section, title);
}

std::optional<float> VELTableViewController::heightForFooterInSection(
    platform::TableView& tableView, std::int32_t section) {
  return cellStyle_->metadata().heightForFooterInSection(tableView, section);
}

// Also called by VELTextCellClass while it measures a row, with a prototype cell in place of a
// displayed one. An override that sets accessories here therefore affects text widths, and it must
// accept a cell that is not in the table.
bool VELTableViewController::willDisplayCell(platform::TableView& tableView,
                                             platform::TableViewCell& cell,
                                             platform::IndexPath indexPath) {
  cellStyle_->willDisplayCell(tableView, cell, indexPath);
  return true;
}

std::optional<std::shared_ptr<platform::View>> VELTableViewController::viewForHeaderInSection(
    platform::TableView& tableView, std::int32_t section) {
  if (tableView.numberOfSections() == 0) return nullptr;
  auto* table = dynamic_cast<VELTableView*>(&tableView);
  if (table) {
    // A header already registered for the section is returned before the title is read, so a
    // changed title does not reach it this way.
    if (auto registered = table->vel_headerViewForSection(section)) return registered;
  }
  const auto title = model_ ? model_->titleForHeaderInSection(tableView, section) : std::nullopt;
  if (!title || title->empty()) return nullptr;
  auto header = cellStyle_->viewForContentViewObject(
      tableView, std::make_shared<VELSectionHeaderContentViewObject>(*title), section);
  // Other kinds of table have no such register and get a new header on each call.
  if (table) table->registerHeaderView(header, section);
  return header;
}

std::optional<std::shared_ptr<platform::View>> VELTableViewController::viewForFooterInSection(
    platform::TableView& /*tableView*/, std::int32_t /*section*/) {
  return platform::View::make<platform::View>();
}

std::optional<bool> VELTableViewController::scrollViewShouldScrollToTop(
    platform::ScrollView& /*scrollView*/) {
  // Scrolling to the top is not a drag, so scrollViewDidScroll would not update the shadow; it is
  // hidden in advance.
  if (scrollViewUpdatesHeaderShadow_) setNavigationBarBottomShadowHidden(true, true);
  return true;
}

bool VELTableViewController::scrollViewWillEndDragging(platform::ScrollView& /*scrollView*/,
                                                       platform::Point /*velocity*/,
                                                       platform::Point& targetContentOffset) {
  if (isViewVisible_ && scrollViewUpdatesHeaderShadow_) {
    // Judges by the offset where scrolling will come to rest: a fling that ends at 0 hides the
    // shadow at once, one that ends at 40 shows it.
    setNavigationBarBottomShadowHidden(targetContentOffset.y <= 0, true);
  }
  return true;
}

bool VELTableViewController::scrollViewDidScroll(platform::ScrollView& scrollView) {
  // The drag check keeps offset changes made by code from touching the shadow. Pulling past the
  // top gives a negative offset, which counts as being at the top.
  if (isViewVisible_ && scrollView.isDragging() && scrollViewUpdatesHeaderShadow_) {
    setNavigationBarBottomShadowHidden(scrollView.contentOffset().y <= 0, true);
  }
  return true;
}

bool VELTableViewController::canSwipeToDismissAtSection(VELTableView& /*tableView*/,
                                                        std::int32_t /*section*/) {
  return false;
}

bool VELTableViewController::didEndSwipeToDismissAtSection(VELTableView& tableView,
                                                           std::int32_t section) {
  auto mutableModel = std::dynamic_pointer_cast<LMMutableTableViewModel>(model_);
  if (!mutableModel) return true;
  // The model drops the section first, so the data source already reports the new count when the
  // table deletes its own.
  const auto sections = mutableModel->removeSectionAtIndex(section);
  tableView.deleteSections(sections, platform::TableViewRowAnimation::Automatic);
  return true;
}
