/*
 * Builds the table that is the whole view of a settings screen and connects it to the controller
 * as data source and delegate. The table exists only once loadView() has run, so tableView() loads
 * the view before returning it. Destruction disconnects the two again.
 */
#include "idle-screen/UI/HalcrestSettingsBaseViewController.h"

#include "App/Classes/UI/AppStyle.h"
#include "platform/ui/Screen.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

HalcrestSettingsBaseViewController::HalcrestSettingsBaseViewController(
    platform::TableViewStyle style)
    : style_(style) {}

HalcrestSettingsBaseViewController::~HalcrestSettingsBaseViewController() {
  // Tests the member rather than calling tableView(), which could load the view during
  // destruction, when shared_from_this() no longer works.
  if (tableView_) {
    tableView_->setDataSource({});
    tableView_->setDelegate({});
  }
}

const std::shared_ptr<platform::TableView>& HalcrestSettingsBaseViewController::tableView() {
  view();
  return tableView_;
}

void HalcrestSettingsBaseViewController::loadView() {
  tableView_ =
      platform::View::make<platform::TableView>(platform::Screen::main()->bounds(), style_);
  tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                  platform::AutoresizingFlexibleHeight);
  // Needs a shared pointer that already owns the controller, so a constructor must not load the
  // view.
  const auto self =
      std::static_pointer_cast<HalcrestSettingsBaseViewController>(shared_from_this());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  setView(tableView_);
}

std::shared_ptr<VELUINavigationController>
HalcrestSettingsBaseViewController::navigationController() const {
  return vel_navigationController(*this);
}

void HalcrestSettingsBaseViewController::hideLeadingSectionSpacing() {
  auto insets = tableView_->contentInset();
  // Computed from the heights alone, so repeated calls do not add up: heights of 10 and 8 give -18
  // each time.
  insets.top = -(tableView_->sectionHeaderHeight() + tableView_->sectionFooterHeight());
  tableView_->setContentInset(insets);
}

std::optional<float> HalcrestSettingsBaseViewController::statusBarOffsetHeaderHeight() {
  const float offset = AppStatusBarOffset();
  if (offset > 0) return offset;
  return std::nullopt;
}
