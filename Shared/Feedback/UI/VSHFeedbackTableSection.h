/*
 * Holds a fixed list of rows and answers by index for their number, content and height. Each
 * height is asked of the row anew, so a change to a row shows in the next answer.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Shared/Feedback/UI/VSHFeedbackTableCell.h"

// A section of the feedback screen: its cells, made once, and a header title.
class VSHFeedbackTableSection {
 public:
  explicit VSHFeedbackTableSection(std::vector<std::shared_ptr<VSHFeedbackTableCell>> cells,
                                   std::optional<std::string> headerTitle = std::nullopt)
      : cells_(std::move(cells)), headerTitle_(std::move(headerTitle)) {}

  std::size_t numberOfCells() const { return cells_.size(); }
  // An index past the last cell throws std::out_of_range, here and in heightForCellAtIndex.
  const std::shared_ptr<VSHFeedbackTableCell>& cellAtIndex(std::size_t index) const {
    return cells_.at(index);
  }
  std::uint32_t heightForCellAtIndex(std::size_t index, const platform::TableView& table) const {
    return cellAtIndex(index)->heightInTableView(table);
  }
  const std::optional<std::string>& headerTitle() const { return headerTitle_; }
  void setHeaderTitle(std::optional<std::string> title) { headerTitle_ = std::move(title); }

 private:
  std::vector<std::shared_ptr<VSHFeedbackTableCell>> cells_;
  std::optional<std::string> headerTitle_;
};
