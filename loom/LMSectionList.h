#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "loom/LMObject.h"
#include "loom/LMSectionedEntry.h"
#include "platform/core/Assert.h"
#include "platform/ui/IndexPath.h"

// The sections of a table or collection model and the edits on them, each edit answering what
// the caller hands to the view's animated updates. Section has headerTitle, footerTitle and
// mutableRows; Footer (the end-of-section marker of sectioned arrays) has title.
template <class Section, class Footer>
class LMSectionList {
 public:
  using SectionPtr = std::shared_ptr<Section>;

  LMSectionList() = default;

  // One untitled section holding the rows.
  static LMSectionList fromList(std::vector<LMObjectPtr> rows) {
    LMSectionList list;
    auto section = Section::section();
    section->mutableRows() = std::move(rows);
    list.sections_.push_back(std::move(section));
    return list;
  }

  // A string starts a section with that header; a footer with a title closes the current section
  // with it (the next one starts untitled), one without a title is skipped; anything else is a
  // row. A section is kept when it has a title or rows.
  static LMSectionList fromSectionedArray(const LMSectionedArray& entries) {
    LMSectionList list;
    std::optional<std::string> header;
    std::optional<std::string> footer;
    std::vector<LMObjectPtr> rows;
    bool hasRows = false;
    const auto endSection = [&](std::optional<std::string> nextHeader) {
      if (header || footer || hasRows) list.append(std::move(header), std::move(footer), rows);
      header = std::move(nextHeader);
      footer.reset();
      rows.clear();
      hasRows = false;
    };
    for (const auto& entry : entries) {
      if (entry.title()) {
        endSection(entry.title());
      } else if (const auto marker = std::dynamic_pointer_cast<Footer>(entry.object())) {
        if (!marker->title()) continue;
        footer = marker->title();
        endSection(std::nullopt);
      } else {
        rows.push_back(entry.object());
        hasRows = true;
      }
    }
    if (hasRows || header) list.append(std::move(header), std::nullopt, rows);
    return list;
  }

  const std::vector<SectionPtr>& sections() const { return sections_; }
  std::int32_t count() const { return static_cast<std::int32_t>(sections_.size()); }

  // Null for a section or row out of range.
  const Section* section(std::int32_t index) const {
    if (index < 0 || index >= count()) return nullptr;
    return sections_[static_cast<std::size_t>(index)].get();
  }
  std::int32_t rowCount(std::int32_t index) const {
    const Section* found = section(index);
    return found ? static_cast<std::int32_t>(found->rows().size()) : 0;
  }
  LMObjectPtr objectAt(platform::IndexPath path) const {
    if (path.row < 0 || path.row >= rowCount(path.section)) return nullptr;
    return section(path.section)->rows()[static_cast<std::size_t>(path.row)];
  }
  // The first row, in section and row order, equal to the object.
  std::optional<platform::IndexPath> indexPathFor(const LMObject* object) const {
    if (object == nullptr) return std::nullopt;
    for (std::int32_t s = 0; s < count(); ++s) {
      const auto& rows = section(s)->rows();
      for (std::size_t r = 0; r < rows.size(); ++r) {
        if (LMObjectsEqual(rows[r].get(), object)) {
          return platform::IndexPath::forRow(static_cast<std::int32_t>(r), s);
        }
      }
    }
    return std::nullopt;
  }

  std::vector<platform::IndexPath> addObject(LMObjectPtr object) {
    if (sections_.empty()) append(std::nullopt, std::nullopt, {});
    return addObject(std::move(object), count() - 1);
  }
  std::vector<platform::IndexPath> addObject(LMObjectPtr object, std::int32_t section) {
    auto& rows = rowsAt(section);
    rows.push_back(std::move(object));
    return {platform::IndexPath::forRow(static_cast<std::int32_t>(rows.size()) - 1, section)};
  }
  std::vector<platform::IndexPath> insertObject(LMObjectPtr object, std::int32_t row,
                                                std::int32_t section) {
    auto& rows = rowsAt(section);
    PLATFORM_ASSERT(row >= 0 && static_cast<std::size_t>(row) <= rows.size(), "row out of range");
    rows.insert(rows.begin() + row, std::move(object));
    return {platform::IndexPath::forRow(row, section)};
  }
  // Empty (nothing to animate) for a path out of range.
  std::vector<platform::IndexPath> removeObject(platform::IndexPath path) {
    if (path.row < 0 || path.row >= rowCount(path.section)) return {};
    auto& rows = rowsAt(path.section);
    rows.erase(rows.begin() + path.row);
    return {path};
  }

  std::set<std::int32_t> addSection(std::optional<std::string> title) {
    append(std::move(title), std::nullopt, {});
    return {count() - 1};
  }
  std::set<std::int32_t> insertSection(std::optional<std::string> title, std::int32_t index) {
    PLATFORM_ASSERT(index >= 0 && index <= count(), "section index out of range");
    auto section = Section::section();
    section->setHeaderTitle(std::move(title));
    sections_.insert(sections_.begin() + index, std::move(section));
    return {index};
  }
  std::set<std::int32_t> removeSection(std::int32_t index) {
    PLATFORM_ASSERT(index >= 0 && index < count(), "section index out of range");
    sections_.erase(sections_.begin() + index);
    return {index};
  }

 private:
  void append(std::optional<std::string> header, std::optional<std::string> footer,
              std::vector<LMObjectPtr> rows) {
    auto section = Section::section();
    section->setHeaderTitle(std::move(header));
    section->setFooterTitle(std::move(footer));
    section->mutableRows() = std::move(rows);
    sections_.push_back(std::move(section));
  }
  std::vector<LMObjectPtr>& rowsAt(std::int32_t section) {
    PLATFORM_ASSERT(section >= 0 && section < count(), "section index out of range");
    return sections_[static_cast<std::size_t>(section)]->mutableRows();
  }

  std::vector<SectionPtr> sections_;
};
