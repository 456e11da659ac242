#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "loom/LMObject.h"

// A section of a table or collection model: optional header and footer titles and the row
// objects. Self is the section class built on it.
template <class Self>
class LMModelSection {
 public:
  static std::shared_ptr<Self> section() { return std::make_shared<Self>(); }

  const std::optional<std::string>& headerTitle() const { return headerTitle_; }
  void setHeaderTitle(std::optional<std::string> title) { headerTitle_ = std::move(title); }
  const std::optional<std::string>& footerTitle() const { return footerTitle_; }
  void setFooterTitle(std::optional<std::string> title) { footerTitle_ = std::move(title); }
  const std::vector<LMObjectPtr>& rows() const { return rows_; }
  void setRows(std::vector<LMObjectPtr> rows) { rows_ = std::move(rows); }
  // The rows for editing in place.
  std::vector<LMObjectPtr>& mutableRows() { return rows_; }

 private:
  std::optional<std::string> headerTitle_;
  std::optional<std::string> footerTitle_;
  std::vector<LMObjectPtr> rows_;
};
