#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

namespace platform {

class TableView;

// What a table asks for its rows. The two row questions are required; the optional ones answer
// empty when not implemented, void ones whether they were handled.
class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;

  virtual std::int32_t numberOfRowsInSection(TableView& tableView, std::int32_t section) = 0;
  // A cell for the row, usually dequeued from the table; never null.
  virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView,
                                                               IndexPath indexPath) = 0;

  // Not implemented: one section.
  virtual std::optional<std::int32_t> numberOfSectionsInTableView(TableView& /*tableView*/) {
    return std::nullopt;
  }
  virtual std::optional<std::string> titleForHeaderInSection(TableView& /*tableView*/,
                                                             std::int32_t /*section*/) {
    return std::nullopt;
  }
  virtual std::optional<std::string> titleForFooterInSection(TableView& /*tableView*/,
                                                             std::int32_t /*section*/) {
    return std::nullopt;
  }
  // Not implemented: every row may be edited.
  virtual std::optional<bool> canEditRowAtIndexPath(TableView& /*tableView*/,
                                                    IndexPath /*indexPath*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> canMoveRowAtIndexPath(TableView& /*tableView*/,
                                                    IndexPath /*indexPath*/) {
    return std::nullopt;
  }
  // The titles of the section index at the table's right edge; none: no index.
  virtual std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(
      TableView& /*tableView*/) {
    return std::nullopt;
  }
  // The section an index title leads to; negative: the data source handled it. Not implemented:
  // the section of the title's position.
  virtual std::optional<std::int32_t> sectionForSectionIndexTitle(TableView& /*tableView*/,
                                                                  const std::string& /*title*/,
                                                                  std::int32_t /*index*/) {
    return std::nullopt;
  }
  // The user confirmed an edit of the row (Delete: the delete-confirmation button).
  virtual bool commitEditingStyle(TableView& /*tableView*/, TableViewCellEditingStyle /*style*/,
                                  IndexPath /*indexPath*/) {
    return false;
  }
  // The user moved a row (the table offers no reordering of its own; subclasses may).
  virtual bool moveRowAtIndexPath(TableView& /*tableView*/, IndexPath /*from*/, IndexPath /*to*/) {
    return false;
  }
};

}  // namespace platform
