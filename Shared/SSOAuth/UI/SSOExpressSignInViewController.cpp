/*
 * Builds a one-row table and connects the row to the screen's owner. The row object is created
 * with the controller, put into the table model when the view loads, and reports back through the
 * delegate methods at the end. Sign-in results pass straight on to the screen's delegate, while an
 * offered footer is stored and then picked up by the two footer methods at the next reload.
 */
#include "Shared/SSOAuth/UI/SSOExpressSignInViewController.h"

#include "loom/LMCellFactory.h"
#include "platform/core/DispatchQueue.h"
#include "ui-toolkit/table/VELTableViewModel.h"

std::shared_ptr<SSOExpressSignInViewController> SSOExpressSignInViewController::create(
    std::shared_ptr<SSOService> service) {
  auto controller = std::make_shared<SSOExpressSignInViewController>(PassKey(), std::move(service));
  // Done here and not in the constructor, because a weak pointer to the controller can be made
  // only once a shared pointer owns it.
  controller->contentObject_->setSignInDelegate(controller);
  return controller;
}

SSOExpressSignInViewController::SSOExpressSignInViewController(PassKey,
                                                               std::shared_ptr<SSOService> service)
    : VELTableViewController(platform::TableViewStyle::Grouped),
      contentObject_(SSOExpressSignInContentViewObject::objectWithService(std::move(service))) {}

void SSOExpressSignInViewController::viewDidLoad() {
  VELTableViewController::viewDidLoad();
  auto model = std::make_shared<VELTableViewModel>(LMCellFactory::classDelegate());
  model->addSectionWithTitle(std::nullopt);
  model->addObject(contentObject_);
  setModel(model);
  tableView()->reloadData();
}

std::optional<std::shared_ptr<platform::View>>
SSOExpressSignInViewController::viewForFooterInSection(platform::TableView& tableView,
                                                       std::int32_t section) {
  // The table has one section: its footer is the table's footer.
  if (section == 0) return footerView_;
  return VELTableViewController::viewForFooterInSection(tableView, section);
}

std::optional<float> SSOExpressSignInViewController::heightForFooterInSection(
    platform::TableView& tableView, std::int32_t section) {
  // Without a footer view the base class decides the height, so no empty 30 point strip is
  // reserved.
  if (section == 0 && footerView_) return SSOExpressSignInContentView::kFooterHeight;
  return VELTableViewController::heightForFooterInSection(tableView, section);
}

void SSOExpressSignInViewController::expressSignInContentViewDidSignInIdentity(
    SSOExpressSignInContentView& /*view*/, const std::shared_ptr<SSOIdentity>& identity,
    const std::optional<platform::Error>& error) {
  if (const auto delegate = signInDelegate())
    delegate->expressSignInViewControllerDidSignInIdentity(*this, identity, error);
}

void SSOExpressSignInViewController::expressSignInContentViewSetFooter(
    SSOExpressSignInContentView& /*view*/, const std::shared_ptr<platform::View>& footer) {
  // Ends the cycle of reload and offer: a reload makes the row offer its footer again, and the
  // same view must not start another reload.
  if (footer == footerView_) return;
  footerView_ = footer;
  // Before the view loads, storing the footer is enough, since viewDidLoad reloads the table
  // itself.
  if (!isViewLoaded()) return;
  // The row offers it while the table loads: the table takes it in on a fresh load, after this one.
  std::weak_ptr<SSOExpressSignInViewController> weakSelf =
      std::static_pointer_cast<SSOExpressSignInViewController>(shared_from_this());
  platform::DispatchQueue::main()->async([weakSelf] {
    if (const auto self = weakSelf.lock()) self->tableView()->reloadData();
  });
}
