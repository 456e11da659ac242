/*
 * Answers a table's questions from a list of sections and keeps a section index beside it. The
 * constructors fill the list, while the index stays empty until setSectionIndexType picks a type
 * and rebuildSectionIndex derives two things from the section headers: the titles to show and a
 * map from first character to section number. Taps on the index are answered from that map alone,
 * so it reflects the sections as they were at the last rebuild. Cells are not made here; the
 * request goes to the block and then to the delegate.
 */
#include "loom/LMTableViewModel.h"

#include <utility>

#include "loom/LMFormElement.h"
#include "platform/core/IndexedCollation.h"
#include "platform/core/Locale.h"

namespace {

// The first character of a title as a string: its first UTF-8 sequence.
std::string firstCharacter(const std::string& title) {
  // An empty title gives an empty string, which the callers take as "no initial" and skip.
  if (title.empty()) return {};
  const auto lead = static_cast<unsigned char>(title[0]);
  std::size_t length = 1;
  // The lead byte tells the length of the sequence: 0xC3 (as in "é") gives 2 bytes, 0xE4 gives 3,
  // 0xF0 gives 4, and anything below 0xC0 counts as one byte. substr stops at the end of the
  // string, so a cut-off sequence yields just the bytes that are there.
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  return title.substr(0, length);
}

}  // namespace

LMTableViewModel::LMTableViewModel(std::weak_ptr<LMTableViewModelDelegate> delegate)
    : delegate_(std::move(delegate)) {}

LMTableViewModel::LMTableViewModel(std::vector<LMObjectPtr> list,
                                   std::weak_ptr<LMTableViewModelDelegate> delegate)
    : delegate_(std::move(delegate)), sections_(Sections::fromList(std::move(list))) {}

LMTableViewModel::LMTableViewModel(const LMSectionedArray& sectionedArray,
                                   std::weak_ptr<LMTableViewModelDelegate> delegate)
    : delegate_(std::move(delegate)), sections_(Sections::fromSectionedArray(sectionedArray)) {}

void LMTableViewModel::setSectionIndexType(LMTableViewModelSectionIndex type, bool showsSearch,
                                           bool showsSummary) {
  // Equal settings return early, so repeating the call after the sections change does not refresh
  // the index.
  if (type == sectionIndexType_ && showsSearch == sectionIndexShowsSearch_ &&
      showsSummary == sectionIndexShowsSummary_) {
    return;
  }
  sectionIndexType_ = type;
  sectionIndexShowsSearch_ = showsSearch;
  sectionIndexShowsSummary_ = showsSummary;
  rebuildSectionIndex();
}

void LMTableViewModel::rebuildSectionIndex() {
  // Both results are cleared before the type is checked, so switching to None leaves no titles and
  // no stale section numbers.
  sectionIndexTitles_.reset();
  sectionPrefixToSectionIndex_.clear();
  if (sectionIndexType_ == LMTableViewModelSectionIndex::None) return;

  std::vector<std::string> titles;
  if (sectionIndexShowsSearch_) titles.emplace_back(kLMTableViewIndexSearch);
  if (sectionIndexType_ == LMTableViewModelSectionIndex::Alphabetical) {
    for (auto& title :
         platform::indexedCollationSectionTitles(platform::Locale::current().identifier())) {
      // The locale's own "#" is dropped so that in this mode the entry appears only when the
      // summary is asked for, and then last.
      if (title != "#") titles.push_back(std::move(title));
    }
  } else {
    for (const auto& section : sections()) {
      const auto initial = firstCharacter(section->headerTitle().value_or(""));
      // Sections without a header title, or with an empty one, add no entry.
      if (!initial.empty()) titles.push_back(initial);
    }
  }
  if (sectionIndexShowsSummary_) titles.emplace_back("#");

  auto& prefixes = sectionPrefixToSectionIndex_;
  for (std::int32_t s = 0; s < sections_.count(); ++s) {
    const auto initial = firstCharacter(sections_.section(s)->headerTitle().value_or(""));
    if (!initial.empty()) prefixes.emplace(initial, s);  // the first section wins
  }
  // Letters without a section of their own lead to the nearest section before them.
  std::int32_t carried = 0;
  // With index letters A to E and sections B (0) and D (1), A, B and C lead to 0, and D and E to
  // 1. Letters before the first match get the starting value 0, as does the search entry when no
  // header begins with it.
  for (const auto& title : titles) {
    const auto initial = firstCharacter(title);
    const auto found = prefixes.find(initial);
    if (found != prefixes.end()) {
      carried = found->second;
    } else {
      prefixes.emplace(initial, carried);
    }
  }
  // Moved only now, because the loop above still reads the titles.
  sectionIndexTitles_ = std::move(titles);
}

LMObjectPtr LMTableViewModel::objectAtIndexPath(
    std::optional<platform::IndexPath> indexPath) const {
  return indexPath ? sections_.objectAt(*indexPath) : nullptr;
}

std::optional<platform::IndexPath> LMTableViewModel::indexPathForObject(
    const LMObject* object) const {
  return sections_.indexPathFor(object);
}

std::shared_ptr<LMFormElement> LMTableViewModel::elementWithID(std::int32_t elementID) const {
  for (const auto& section : sections()) {
    for (const auto& row : section->rows()) {
      // Rows that are not form elements cast to null and are passed over.
      auto element = std::dynamic_pointer_cast<LMFormElement>(row);
      if (element && element->elementID() == elementID) return element;
    }
  }
  return nullptr;
}

std::optional<std::int32_t> LMTableViewModel::numberOfSectionsInTableView(
    platform::TableView& /*tableView*/) {
  return sections_.count();
}

std::int32_t LMTableViewModel::numberOfRowsInSection(platform::TableView& /*tableView*/,
                                                     std::int32_t section) {
  return sections_.rowCount(section);
}

std::optional<std::string> LMTableViewModel::titleForHeaderInSection(
    platform::TableView& /*tableView*/, std::int32_t section) {
  const auto* found = sections_.section(section);
  return found ? found->headerTitle() : std::nullopt;
}

std::optional<std::string> LMTableViewModel::titleForFooterInSection(
    platform::TableView& /*tableView*/, std::int32_t section) {
  const auto* found = sections_.section(section);
  return found ? found->footerTitle() : std::nullopt;
}

std::optional<bool> LMTableViewModel::canEditRowAtIndexPath(platform::TableView& /*tableView*/,
                                                            platform::IndexPath /*indexPath*/) {
  return false;
}

std::optional<std::vector<std::string>> LMTableViewModel::sectionIndexTitlesForTableView(
    platform::TableView& /*tableView*/) {
  // Holds no value while the index type is None, which is distinct from an empty list of titles.
  return sectionIndexTitles_;
}

std::optional<std::int32_t> LMTableViewModel::sectionForSectionIndexTitle(
    platform::TableView& tableView, const std::string& title, std::int32_t index) {
  const auto& header = tableView.tableHeaderView();
  // The search entry can only be the first one, so index 0 is checked together with the stored
  // front title. Without a header view the tap falls through to the map like a tap on a letter.
  if (header && index == 0 && sectionIndexTitles_ && !sectionIndexTitles_->empty() &&
      sectionIndexTitles_->front() == kLMTableViewIndexSearch) {
    tableView.scrollRectToVisible(header->bounds(), false);
    // -1 names no section; the scrolling has already been done here.
    return -1;
  }
  // The title is cut to its first character because the map was keyed that way.
  const auto found = sectionPrefixToSectionIndex_.find(firstCharacter(title));
  return found != sectionPrefixToSectionIndex_.end() ? found->second : -1;
}

std::shared_ptr<platform::TableViewCell> LMTableViewModel::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  const auto object = objectAtIndexPath(indexPath);
  if (createCellBlock_) {
    // A null cell from the block is not final: the delegate is asked next. It is held weakly, so
    // once it is gone the answer is null.
    if (auto cell = createCellBlock_(tableView, indexPath, object)) return cell;
  }
  const auto delegate = delegate_.lock();
  return delegate ? delegate->cellForTableView(*this, tableView, indexPath, object) : nullptr;
}
