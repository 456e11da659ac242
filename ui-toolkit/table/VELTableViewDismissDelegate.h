#pragma once

#include <cstdint>

class VELTableView;

// Decides and hears the swiping away of whole sections of a card table. The notifications answer
// whether they were handled (false: not implemented).
class VELTableViewDismissDelegate {
 public:
  virtual ~VELTableViewDismissDelegate() = default;
  virtual bool canSwipeToDismissAtSection(VELTableView& tableView, std::int32_t section) = 0;
  virtual bool willBeginSwipeToDismissAtSection(VELTableView& /*tableView*/,
                                                std::int32_t /*section*/) {
    return false;
  }
  virtual bool didEndSwipeToDismissAtSection(VELTableView& /*tableView*/,
                                             std::int32_t /*section*/) {
    return false;
  }
  virtual bool didCancelSwipeToDismissAtSection(VELTableView& /*tableView*/,
                                                std::int32_t /*section*/) {
    return false;
  }
};
