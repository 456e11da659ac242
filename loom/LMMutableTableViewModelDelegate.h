#pragma once

#include <optional>

#include "loom/LMTableViewModelDelegate.h"

// Decides the user's edits of a mutable table model. Every question answers empty when not
// implemented.
class LMMutableTableViewModelDelegate : public LMTableViewModelDelegate {
 public:
  // Not implemented: no.
  virtual std::optional<bool> canEditObject(LMTableViewModel& /*model*/,
                                            const LMObjectPtr& /*object*/,
                                            platform::IndexPath /*indexPath*/,
                                            platform::TableView& /*tableView*/) {
    return std::nullopt;
  }
  // Not implemented: no.
  virtual std::optional<bool> canMoveObject(LMTableViewModel& /*model*/,
                                            const LMObjectPtr& /*object*/,
                                            platform::IndexPath /*indexPath*/,
                                            platform::TableView& /*tableView*/) {
    return std::nullopt;
  }
  // Not implemented: the move happens.
  virtual std::optional<bool> shouldMoveObject(LMTableViewModel& /*model*/,
                                               const LMObjectPtr& /*object*/,
                                               platform::IndexPath /*from*/,
                                               platform::IndexPath /*to*/,
                                               platform::TableView& /*tableView*/) {
    return std::nullopt;
  }
  // Not implemented: Automatic.
  virtual std::optional<platform::TableViewRowAnimation> deleteRowAnimationForObject(
      LMTableViewModel& /*model*/, const LMObjectPtr& /*object*/, platform::IndexPath /*indexPath*/,
      platform::TableView& /*tableView*/) {
    return std::nullopt;
  }
  // Not implemented: the delete happens.
  virtual std::optional<bool> shouldDeleteObject(LMTableViewModel& /*model*/,
                                                 const LMObjectPtr& /*object*/,
                                                 platform::IndexPath /*indexPath*/,
                                                 platform::TableView& /*tableView*/) {
    return std::nullopt;
  }
};
