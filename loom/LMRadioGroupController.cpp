/*
 * Shows a group's members through a model built once, at construction. On loading the view, the
 * group becomes the table's delegate and this controller is registered with the group, so a tap
 * reaches the group first and is then passed on here. The destructor takes that registration back.
 */
#include "loom/LMRadioGroupController.h"

#include "loom/LMCell.h"
#include "loom/LMCellFactory.h"
#include "loom/LMRadioGroup.h"
#include "platform/ui/Screen.h"

// radioGroup_ is declared before model_, so it is already set when the members are read from it;
// the parameter itself has been moved from by then. The member list is a copy, so objects mapped
// later don't show up in this controller. A null group gives an empty table.
LMRadioGroupController::LMRadioGroupController(std::shared_ptr<LMRadioGroup> radioGroup,
                                               std::shared_ptr<platform::TableViewCell> tappedCell)
    : radioGroup_(std::move(radioGroup)),
      tappedCell_(std::move(tappedCell)),
      model_(std::make_shared<LMTableViewModel>(
          radioGroup_ ? radioGroup_->allObjects() : std::vector<LMObjectPtr>{},
          LMCellFactory::classDelegate())) {}

LMRadioGroupController::~LMRadioGroupController() {
  // The group is shared and may outlive this controller. It gets the raw pointer because
  // shared_from_this can't be used during destruction.
  if (radioGroup_) radioGroup_->removeForwarding(this);
}

std::shared_ptr<platform::TableView> LMRadioGroupController::tableView() const {
  return std::dynamic_pointer_cast<platform::TableView>(viewIfLoaded());
}

void LMRadioGroupController::loadView() {
  auto table = platform::View::make<platform::TableView>(platform::Screen::main()->bounds(),
                                                         platform::TableViewStyle::Grouped);
  table->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                             platform::AutoresizingFlexibleHeight);
  setView(std::move(table));
}

void LMRadioGroupController::viewDidLoad() {
  ViewController::viewDidLoad();
  const auto table = tableView();
  table->setDataSource(model_);
  if (radioGroup_) {
    // shared_from_this needs the controller to be owned by a shared_ptr before its view loads.
    radioGroup_->forwardingTo(std::static_pointer_cast<platform::TableViewDelegate>(
        std::dynamic_pointer_cast<LMRadioGroupController>(shared_from_this())));
    table->setDelegate(radioGroup_);
  }
}

std::uint32_t LMRadioGroupController::supportedInterfaceOrientations() const {
  return platform::InterfaceOrientationMaskAllButUpsideDown;
}

bool LMRadioGroupController::didSelectRowAtIndexPath(platform::TableView& /*tableView*/,
                                                     platform::IndexPath /*indexPath*/) {
  // Rereads title and detail text from the group into the tapped row. A null cell, or one that is
  // no LMCell, is passed over.
  if (auto* summary = dynamic_cast<LMCell*>(tappedCell_.get())) {
    summary->shouldUpdateCellWithObject(radioGroup_);
  }
  return true;
}
