#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loom/LMObject.h"
#include "loom/LMSectionList.h"
#include "loom/LMSectionedEntry.h"
#include "loom/LMTableViewModelDelegate.h"
#include "loom/LMTableViewModelFooter.h"
#include "loom/LMTableViewModelSection.h"
#include "platform/ui/TableViewDataSource.h"

class LMFormElement;

enum class LMTableViewModelSectionIndex {
  None = 0,
  // The first characters of the section header titles.
  Dynamic = 1,
  // The current locale's index letters.
  Alphabetical = 2,
};

// The index entry that stands for search; a tap on it with a table header view scrolls to the top.
inline constexpr const char* kLMTableViewIndexSearch = "\xF0\x9F\x94\x8D";

// The data source of a table built from plain objects in sections; cells come from the
// createCellBlock when it gives one, else from the delegate. Main thread only.
class LMTableViewModel : public platform::TableViewDataSource {
 public:
  using CreateCellBlock = std::function<std::shared_ptr<platform::TableViewCell>(
      platform::TableView&, platform::IndexPath, const LMObjectPtr&)>;
  using Sections = LMSectionList<LMTableViewModelSection, LMTableViewModelFooter>;

  explicit LMTableViewModel(std::weak_ptr<LMTableViewModelDelegate> delegate = {});
  // One untitled section of the rows.
  LMTableViewModel(std::vector<LMObjectPtr> list, std::weak_ptr<LMTableViewModelDelegate> delegate);
  // Strings start sections, titled footers end them, other objects are rows.
  LMTableViewModel(const LMSectionedArray& sectionedArray,
                   std::weak_ptr<LMTableViewModelDelegate> delegate);

  std::shared_ptr<LMTableViewModelDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<LMTableViewModelDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const CreateCellBlock& createCellBlock() const { return createCellBlock_; }
  void setCreateCellBlock(CreateCellBlock block) { createCellBlock_ = std::move(block); }

  const std::vector<std::shared_ptr<LMTableViewModelSection>>& sections() const {
    return sections_.sections();
  }

  // The index is rebuilt here (when anything changed) and by the mutable model's
  // updateSectionIndex, never by changes of the sections.
  void setSectionIndexType(LMTableViewModelSectionIndex type, bool showsSearch, bool showsSummary);
  LMTableViewModelSectionIndex sectionIndexType() const { return sectionIndexType_; }
  bool sectionIndexShowsSearch() const { return sectionIndexShowsSearch_; }
  bool sectionIndexShowsSummary() const { return sectionIndexShowsSummary_; }
  const std::optional<std::vector<std::string>>& sectionIndexTitles() const {
    return sectionIndexTitles_;
  }
  const std::map<std::string, std::int32_t>& sectionPrefixToSectionIndex() const {
    return sectionPrefixToSectionIndex_;
  }

  // Null for a path out of range.
  LMObjectPtr objectAtIndexPath(std::optional<platform::IndexPath> indexPath) const;
  // The first row equal to the object.
  std::optional<platform::IndexPath> indexPathForObject(const LMObject* object) const;
  // The first row that is a form element with the identifier.
  std::shared_ptr<LMFormElement> elementWithID(std::int32_t elementID) const;

  // The table's questions.
  std::optional<std::int32_t> numberOfSectionsInTableView(platform::TableView& tableView) override;
  std::int32_t numberOfRowsInSection(platform::TableView& tableView, std::int32_t section) override;
  std::optional<std::string> titleForHeaderInSection(platform::TableView& tableView,
                                                     std::int32_t section) override;
  std::optional<std::string> titleForFooterInSection(platform::TableView& tableView,
                                                     std::int32_t section) override;
  std::optional<bool> canEditRowAtIndexPath(platform::TableView& tableView,
                                            platform::IndexPath indexPath) override;
  std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(
      platform::TableView& tableView) override;
  std::optional<std::int32_t> sectionForSectionIndexTitle(platform::TableView& tableView,
                                                          const std::string& title,
                                                          std::int32_t index) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(
      platform::TableView& tableView, platform::IndexPath indexPath) override;

 protected:
  Sections& sectionList() { return sections_; }
  void rebuildSectionIndex();

 private:
  std::weak_ptr<LMTableViewModelDelegate> delegate_;
  CreateCellBlock createCellBlock_;
  Sections sections_;
  std::optional<std::vector<std::string>> sectionIndexTitles_;
  std::map<std::string, std::int32_t> sectionPrefixToSectionIndex_;
  LMTableViewModelSectionIndex sectionIndexType_ = LMTableViewModelSectionIndex::None;
  bool sectionIndexShowsSearch_ = false;
  bool sectionIndexShowsSummary_ = false;
};
