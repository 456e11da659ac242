#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TableViewCell.h"

namespace platform {

class TableView;
class View;

// What a table tells and asks its delegate, besides the scroll view's calls. Every method is
// optional: questions answer empty when not implemented, notifications whether they were
// handled. This is the whole list; objects that pass delegate calls on forward exactly these.
class TableViewDelegate : public ScrollViewDelegate {
 public:
  // Not implemented: the table's rowHeight.
  virtual std::optional<float> heightForRowAtIndexPath(TableView& /*tableView*/,
                                                       IndexPath /*indexPath*/) {
    return std::nullopt;
  }
  // Not implemented: the table's sectionHeaderHeight / sectionFooterHeight rules.
  virtual std::optional<float> heightForHeaderInSection(TableView& /*tableView*/,
                                                        std::int32_t /*section*/) {
    return std::nullopt;
  }
  virtual std::optional<float> heightForFooterInSection(TableView& /*tableView*/,
                                                        std::int32_t /*section*/) {
    return std::nullopt;
  }
  // A view for the section's header or footer; not implemented or null: a view showing the data
  // source's title, if any.
  virtual std::optional<std::shared_ptr<View>> viewForHeaderInSection(TableView& /*tableView*/,
                                                                      std::int32_t /*section*/) {
    return std::nullopt;
  }
  virtual std::optional<std::shared_ptr<View>> viewForFooterInSection(TableView& /*tableView*/,
                                                                      std::int32_t /*section*/) {
    return std::nullopt;
  }
  // Just before a cell for the row goes on screen.
  virtual bool willDisplayCell(TableView& /*tableView*/, TableViewCell& /*cell*/,
                               IndexPath /*indexPath*/) {
    return false;
  }
  // The user tapped the row (programmatic selection tells nothing).
  virtual bool didSelectRowAtIndexPath(TableView& /*tableView*/, IndexPath /*indexPath*/) {
    return false;
  }
  // The user tapped the row's detail disclosure button.
  virtual bool accessoryButtonTappedForRowWithIndexPath(TableView& /*tableView*/,
                                                        IndexPath /*indexPath*/) {
    return false;
  }
};

}  // namespace platform
