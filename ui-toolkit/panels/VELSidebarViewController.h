#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loom/LMTableViewActions.h"
#include "ui-toolkit/panels/VELSidebarCellObject.h"
#include "ui-toolkit/panels/VELSidebarHeaderView.h"
#include "ui-toolkit/panels/VELSidebarViewControllerDelegate.h"
#include "ui-toolkit/table/VELTableViewController.h"

// A ready-made side menu: tappable rows from sidebar cell objects under a titled header, and in
// the dark appearance (0) a footer with a settings button; the light appearance (1) has a
// header image that scrolls with the rows. Made with create(). Main thread only.
class VELSidebarViewController : public VELTableViewController {
 public:
  static constexpr std::int32_t kNotFound = INT32_MAX;

  explicit VELSidebarViewController(std::uint32_t appearance = 0);
  static std::shared_ptr<VELSidebarViewController> create(std::uint32_t appearance = 0);

  std::uint32_t sideBarAppearance() const { return appearance_; }
  const std::shared_ptr<LMTableViewActions>& actions() const { return actions_; }
  const std::shared_ptr<platform::View>& sidebarHeaderView() const { return headerView_; }
  std::shared_ptr<VELSidebarViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VELSidebarViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  const std::vector<LMObjectPtr>& cellObjects() const { return cellObjects_; }
  void setCellObjects(std::vector<LMObjectPtr> objects);
  const std::shared_ptr<VELSidebarCellObject>& selectedObject() const { return selectedObject_; }
  void setSelectedObject(const std::shared_ptr<VELSidebarCellObject>& object) {
    selectObject(object, false);
  }
  void selectObject(const std::shared_ptr<VELSidebarCellObject>& object, bool animated);
  void selectItemWithTag(std::int32_t tag, bool animated);
  void selectObjectAtIndex(std::int32_t index, bool animated);
  std::int32_t indexOfObjectForTag(std::int32_t tag) const;

  // Reaches the header when the view loads.
  void setHeaderBackgroundImage(std::shared_ptr<const platform::Image> image) {
    headerBackgroundImage_ = std::move(image);
  }
  void setTitle(std::optional<std::string> title);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Tap handler of the rows; false keeps the row selected.
  bool didTapItem(const LMObjectPtr& object, platform::IndexPath indexPath);
  void didTapSettings();

 protected:
  virtual std::shared_ptr<platform::View> headerWithFrame(const platform::Rect& frame);
  virtual std::shared_ptr<platform::View> footerWithFrame(const platform::Rect& frame);
  float heightForHeaderView() const { return appearance_ == 1 ? 160 : 60; }
  float heightForFooterView() const;

 private:
  void makeActionsIfNeeded();
  void updateHeaderText();
  std::int32_t indexOfObject(const LMObjectPtr& object) const;

  std::shared_ptr<LMTableViewActions> actions_;
  std::shared_ptr<platform::View> headerView_;
  std::shared_ptr<platform::View> footerView_;
  std::shared_ptr<const platform::Image> headerBackgroundImage_;
  std::uint32_t appearance_;
  std::weak_ptr<VELSidebarViewControllerDelegate> delegate_;
  std::vector<LMObjectPtr> cellObjects_;
  std::shared_ptr<VELSidebarCellObject> selectedObject_;
};
