#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loom/LMObject.h"

// A section of a collection model: optional header and footer titles and the row objects.
class LMCollectionViewModelSection {
 public:
  static std::shared_ptr<LMCollectionViewModelSection> section();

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
