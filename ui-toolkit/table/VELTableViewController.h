#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loom/LMMutableTableViewModelDelegate.h"
#include "loom/LMSnapshotRotation.h"
#include "loom/LMSnapshotRotationDelegate.h"
#include "loom/LMTableViewModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/common/VELScrollViewKeyboardManagerDelegate.h"
#include "ui-toolkit/navigation/VELUINavigationDependency.h"
#include "ui-toolkit/table/VELTableCellStyle.h"
#include "ui-toolkit/table/VELTableView.h"
#include "ui-toolkit/table/VELTableViewAnimations.h"
#include "ui-toolkit/table/VELTableViewDismissDelegate.h"

// The toolkit's base screen for model-driven card tables: the model's objects make the rows
// through the cell factory, the cell style decides heights, headers and card backgrounds, the
// navigation header's shadow follows scrolling and, when asked, the table follows the keyboard.
// Subclasses override the table delegate and data-source methods as they need. Main thread only.
class VELTableViewController : public platform::ViewController,
                               public LMSnapshotRotationDelegate,
                               public LMMutableTableViewModelDelegate,
                               public VELUINavigationDependency,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate,
                               public VELTableViewDismissDelegate,
                               public VELScrollViewKeyboardManagerDelegate {
 public:
  explicit VELTableViewController(
      platform::TableViewStyle style = platform::TableViewStyle::Grouped);
  ~VELTableViewController() override;

  // Makes the table; subclasses may supply another.
  virtual void loadTableView();
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void willRotateToInterfaceOrientation(platform::InterfaceOrientation orientation,
                                        double duration) override;
  void willAnimateRotationToInterfaceOrientation(platform::InterfaceOrientation orientation,
                                                 double duration) override;
  void didRotateFromInterfaceOrientation(platform::InterfaceOrientation orientation) override;
  platform::StatusBarStyle preferredStatusBarStyle() const override { return statusBarStyle_; }

  const std::shared_ptr<VELTableView>& tableView() const { return tableView_; }
  void setTableView(std::shared_ptr<VELTableView> tableView) { tableView_ = std::move(tableView); }
  const std::shared_ptr<LMTableViewModel>& model() const { return model_; }
  // The table's data source at once when the view is loaded (the controller when null).
  void setModel(std::shared_ptr<LMTableViewModel> model);
  const std::shared_ptr<VELTableCellStyle>& cellStyle() const { return cellStyle_; }
  // Before the view loads.
  void setCellStyle(std::shared_ptr<VELTableCellStyle> style) { cellStyle_ = std::move(style); }
  bool usesDarkTheme() const { return cellStyle_->usesDarkTheme(); }
  void setUsesDarkTheme(bool dark) { cellStyle_->setUsesDarkTheme(dark); }
  bool clearsSelectionOnViewWillAppear() const { return clearsSelectionOnViewWillAppear_; }
  void setClearsSelectionOnViewWillAppear(bool clears) {
    clearsSelectionOnViewWillAppear_ = clears;
  }
  bool scrollViewUpdatesHeaderShadow() const { return scrollViewUpdatesHeaderShadow_; }
  void setScrollViewUpdatesHeaderShadow(bool updates) { scrollViewUpdatesHeaderShadow_ = updates; }
  float headerShadowOffset() const { return headerShadowOffset_; }
  void setHeaderShadowOffset(float offset) { headerShadowOffset_ = offset; }
  bool respondsToKeyboardEvents() const { return respondsToKeyboardEvents_; }
  void setRespondsToKeyboardEvents(bool responds);
  platform::StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(platform::StatusBarStyle style) { statusBarStyle_ = style; }
  bool isViewVisible() const { return isViewVisible_; }
  // Made when the view loads.
  const std::shared_ptr<VELTableViewAnimations>& tableViewAnimations() const {
    return tableViewAnimations_;
  }
  LMSnapshotRotation& snapshotRotation() { return snapshotRotation_; }

  // The navigation header's bottom shadow, where a toolkit navigation controller holds this one.
  virtual void setNavigationBarBottomShadowHidden(bool hidden, bool animated);
  std::optional<std::shared_ptr<VELUINavigationController>> vel_navigationController()
      const override;
  std::optional<std::shared_ptr<platform::View>> headerView() const override;

  // Snapshot rotation.
  std::shared_ptr<platform::View> containerViewForSnapshotRotation(
      LMSnapshotRotation& rotation) override;
  std::shared_ptr<platform::View> rotatingViewForSnapshotRotation(
      LMSnapshotRotation& rotation) override;
  std::optional<platform::EdgeInsets> fixedInsetsForSnapshotRotation(
      LMSnapshotRotation& rotation) override;

  // Data source while no model is set: no rows.
  std::int32_t numberOfRowsInSection(platform::TableView& tableView, std::int32_t section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
      platform::TableView& tableView, platform::IndexPath indexPath) override;

  // The model's cells, from the objects' cell classes.
  std::shared_ptr<platform::TableViewCell> cellForTableView(LMTableViewModel& model,
                                                            platform::TableView& tableView,
                                                            platform::IndexPath indexPath,
                                                            const LMObjectPtr& object) override;

  // Table delegate: heights, headers and decoration from the cell style.
  std::optional<float> heightForRowAtIndexPath(platform::TableView& tableView,
                                               platform::IndexPath indexPath) override;
  std::optional<float> heightForHeaderInSection(platform::TableView& tableView,
                                                std::int32_t section) override;
  std::optional<float> heightForFooterInSection(platform::TableView& tableView,
                                                std::int32_t section) override;
  bool willDisplayCell(platform::TableView& tableView, platform::TableViewCell& cell,
                       platform::IndexPath indexPath) override;
  std::optional<std::shared_ptr<platform::View>> viewForHeaderInSection(
      platform::TableView& tableView, std::int32_t section) override;
  std::optional<std::shared_ptr<platform::View>> viewForFooterInSection(
      platform::TableView& tableView, std::int32_t section) override;

  // Scrolling drives the header shadow.
  std::optional<bool> scrollViewShouldScrollToTop(platform::ScrollView& scrollView) override;
  bool scrollViewWillEndDragging(platform::ScrollView& scrollView, platform::Point velocity,
                                 platform::Point& targetContentOffset) override;
  bool scrollViewDidScroll(platform::ScrollView& scrollView) override;

  // Swipe to dismiss: off by default; a finished swipe removes the section.
  bool canSwipeToDismissAtSection(VELTableView& tableView, std::int32_t section) override;
  bool didEndSwipeToDismissAtSection(VELTableView& tableView, std::int32_t section) override;

 private:
  std::shared_ptr<platform::TableViewDataSource> tableDataSource();

  platform::TableViewStyle tableViewStyle_;
  LMSnapshotRotation snapshotRotation_;
  bool isViewVisible_ = false;
  bool clearsSelectionOnViewWillAppear_ = true;
  bool scrollViewUpdatesHeaderShadow_ = true;
  bool respondsToKeyboardEvents_ = false;
  std::shared_ptr<VELTableView> tableView_;
  std::shared_ptr<LMTableViewModel> model_;
  float headerShadowOffset_ = 0;
  std::shared_ptr<VELTableCellStyle> cellStyle_;
  std::shared_ptr<VELTableViewAnimations> tableViewAnimations_;
  platform::StatusBarStyle statusBarStyle_ = platform::StatusBarStyle::Default;
};
