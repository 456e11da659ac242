#pragma once

#include <memory>

#include "loom/LMTableViewModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

class LMRadioGroup;

// Lists a radio group's members in a grouped table; a choice made here updates the summary row
// that was tapped. The group is the table's delegate and passes row taps on to this controller.
class LMRadioGroupController : public platform::ViewController, public platform::TableViewDelegate {
 public:
  LMRadioGroupController(std::shared_ptr<LMRadioGroup> radioGroup,
                         std::shared_ptr<platform::TableViewCell> tappedCell);
  ~LMRadioGroupController() override;

  const std::shared_ptr<LMRadioGroup>& radioGroup() const { return radioGroup_; }
  const std::shared_ptr<platform::TableViewCell>& tappedCell() const { return tappedCell_; }
  const std::shared_ptr<LMTableViewModel>& model() const { return model_; }
  std::shared_ptr<platform::TableView> tableView() const;

  void loadView() override;
  void viewDidLoad() override;
  std::uint32_t supportedInterfaceOrientations() const override;
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;

 private:
  std::shared_ptr<LMRadioGroup> radioGroup_;
  std::shared_ptr<platform::TableViewCell> tappedCell_;
  std::shared_ptr<LMTableViewModel> model_;
};
