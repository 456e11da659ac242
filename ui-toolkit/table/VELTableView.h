#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableView.h"

class VELTableCellStyle;

class VELTableViewClass : public platform::TableViewClass {
 public:
  static const VELTableViewClass& shared();
  std::string_view name() const override { return "VELTableView"; }
  const ViewClass* superclass() const override { return &TableViewClass::shared(); }
};

// A card table: while its data source is a VELTableViewModel, row changes redraw the card
// backgrounds of the visible rows (once per outermost batch), so the rounded first and last rows
// follow the edits. Keeps the section header views and offers tap-to-cancel-editing.
class VELTableView : public platform::TableView {
 public:
  static constexpr double kReloadVisibleCellsDelay = 0.25;

  using TableView::TableView;
  const platform::ViewClass& metadata() const override { return VELTableViewClass::shared(); }

  const std::shared_ptr<VELTableCellStyle>& cellStyle() const { return cellStyle_; }
  void setCellStyle(std::shared_ptr<VELTableCellStyle> style) { cellStyle_ = std::move(style); }

  void beginUpdates() override;
  void endUpdates() override;
  void insertRowsAtIndexPaths(const std::vector<platform::IndexPath>& indexPaths,
                              platform::TableViewRowAnimation animation) override;
  void deleteRowsAtIndexPaths(const std::vector<platform::IndexPath>& indexPaths,
                              platform::TableViewRowAnimation animation) override;
  void moveRowAtIndexPath(platform::IndexPath from, platform::IndexPath to) override;
  // Also drops the header views of the deleted sections.
  void deleteSections(const std::set<std::int32_t>& sections,
                      platform::TableViewRowAnimation animation) override;
  // Also empties the header registry.
  void reloadData() override;

  void redrawVisibleCellsInSectionsForIndexPaths(const std::vector<platform::IndexPath>& paths);
  void redrawVisibleCellsInSections(const std::set<std::int32_t>& sections);
  void redrawHeaderViewsForSections(const std::set<std::int32_t>& sections);
  // Reloads the rows visible a moment later, without animation.
  void reloadVisibleCells();

  std::shared_ptr<platform::View> vel_headerViewForSection(std::int32_t section) const;
  void registerHeaderView(std::shared_ptr<platform::View> view, std::int32_t section);
  std::size_t headerViewSlotCount() const { return sectionHeaderViews_.size(); }

  void addTapToCancelEditing();
  void removeTapToCancelEditing();
  void didTapToCancelEditing();
  const std::shared_ptr<platform::GestureRecognizer>& tapGesture() const { return tapGesture_; }
  std::optional<bool> gestureRecognizerShouldRecognizeSimultaneously(
      platform::GestureRecognizer& recognizer, platform::GestureRecognizer& other) override;

 private:
  bool batchesUpdates() const;

  std::vector<std::shared_ptr<platform::View>> sectionHeaderViews_;
  std::int32_t nestedBlockUpdateCount_ = 0;
  bool shouldRedrawVisibleCells_ = false;
  bool shouldReloadVisibleCells_ = false;
  std::shared_ptr<VELTableCellStyle> cellStyle_;
  std::shared_ptr<platform::GestureRecognizer> tapGesture_;
};
