#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace platform {

enum class TableViewStyle { Plain = 0, Grouped = 1 };

// How rows come and go in updates: Right and Left slide sideways, None jumps, the others fade.
enum class TableViewRowAnimation {
  Fade = 0,
  Right = 1,
  Left = 2,
  Top = 3,
  Bottom = 4,
  None = 5,
  Middle = 6,
  Automatic = 100,
};

enum class TableViewScrollPosition { None = 0, Top = 1, Middle = 2, Bottom = 3 };

enum class TableViewCellSeparatorStyle { None = 0, SingleLine = 1 };

class TableViewClass : public ViewClass {
 public:
  static const TableViewClass& shared();
  std::string_view name() const override { return "TableView"; }
  const ViewClass* superclass() const override { return &ScrollViewClass::shared(); }
};

// A vertical list of rows in sections, drawn by cells that the data source supplies and the
// table reuses: only the rows in view have cells. From top to bottom: the table header view,
// then per section a header, the rows and a footer. Made with
// View::make<TableView>(frame, style). Main thread only.
//
// Section headers and footers: the delegate's height when it answers; otherwise one with a view
// or a title is sectionHeaderHeight (sectionFooterHeight) high, at least kTitleHeight when
// titled; an empty one takes that height in a grouped table (as spacing) and none in a plain one.
// A new width asks the delegate for every height again (wrapped text may need more or less).
//
// The user selects a row by tapping it (not while editing); the row highlights while the
// finger rests on it. In editing mode editable rows show a delete control that reveals a
// delete-confirmation button, whose tap commits the deletion through the data source.
class TableView : public ScrollView {
 public:
  static constexpr float kDefaultRowHeight = 44;
  static constexpr float kPlainSectionHeaderHeight = 22;
  static constexpr float kGroupedSectionHeaderHeight = 10;
  static constexpr float kTitleHeight = 22;
  static constexpr float kSectionIndexWidth = 16;
  static constexpr double kUpdateAnimationDuration = 0.3;

  explicit TableView(TableViewStyle style = TableViewStyle::Plain);
  ~TableView() override;

  const ViewClass& metadata() const override { return TableViewClass::shared(); }
  void setUp(const Rect& frame) override;

  TableViewStyle style() const { return style_; }

  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
  std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
  // Also the scroll view's delegate.
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

  float rowHeight() const { return rowHeight_; }
  void setRowHeight(float height);
  float sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(float height);
  float sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(float height);

  // Above the first section, as wide as the table, as high as its frame when it was set: set it
  // again to have a new height taken.
  const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(std::shared_ptr<View> view);
  // Behind the rows, filling the visible bounds.
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);

  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle style);
  const Color& separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const Color& color);

  // Asks the data source again for everything; clears the selection and the editing
  // confirmation. The table also loads itself on its first layout.
  virtual void reloadData();
  std::int32_t numberOfSections();
  std::int32_t numberOfRowsInSection(std::int32_t section);

  // Updates between beginUpdates and endUpdates form one batch: deletions and reloads name rows
  // and sections as they were before it, insertions as they are after it, whatever the order of
  // the calls; the data source must already answer the new counts at endUpdates. A call outside
  // a batch is a batch of its own. Counts that don't add up are a programming error.
  virtual void beginUpdates();
  virtual void endUpdates();
  virtual void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                      TableViewRowAnimation animation);
  virtual void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                      TableViewRowAnimation animation);
  virtual void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                      TableViewRowAnimation animation);
  virtual void moveRowAtIndexPath(IndexPath from, IndexPath to);
  virtual void insertSections(const std::set<std::int32_t>& sections,
                              TableViewRowAnimation animation);
  virtual void deleteSections(const std::set<std::int32_t>& sections,
                              TableViewRowAnimation animation);
  virtual void reloadSections(const std::set<std::int32_t>& sections,
                              TableViewRowAnimation animation);
  virtual void moveSection(std::int32_t from, std::int32_t to);

  // Rows on screen, in order.
  std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  // The cell showing the row, if it is on screen.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath indexPath) const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
  // Rows by position in the table's bounds coordinates.
  std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
  std::vector<IndexPath> indexPathsForRowsInRect(const Rect& rect) const;
  // The section from the top of its header to the bottom of its footer.
  Rect rectForSection(std::int32_t section) const;
  Rect rectForHeaderInSection(std::int32_t section) const;
  Rect rectForFooterInSection(std::int32_t section) const;
  Rect rectForRowAtIndexPath(IndexPath indexPath) const;
  void scrollToRowAtIndexPath(IndexPath indexPath, TableViewScrollPosition position, bool animated);

  // One selected row at most. Programmatic changes tell the delegate nothing.
  std::optional<IndexPath> indexPathForSelectedRow() const { return selectedRow_; }
  void selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated,
                            TableViewScrollPosition position);
  void deselectRowAtIndexPath(IndexPath indexPath, bool animated);

  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated = false);

  // Reuse: a cell that left the screen waits in a pool under its reuse identifier and is
  // prepared for reuse when handed out again; null when the pool is empty.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
  // With a registered class the table makes a cell when the pool is empty: never null.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                   IndexPath indexPath);
  // Class registration: the table then makes a cell of the class (default style) when the pool
  // is empty.
  void registerClass(const TableViewCellClass& cellClass, const std::string& identifier);

  // The section index of the data source, shown at the right edge.
  const std::vector<std::string>& sectionIndexTitles() const { return indexTitles_; }

  // Rows scroll even when the drag starts on a control in a cell.
  bool touchesShouldCancelInContentView(const View& view) const override;
  void layoutSubviews() override;
  std::optional<bool> gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;

 private:
  friend class TableViewCell;
  struct Section;
  struct Batch;
  // Old sections to new ones (-1: gone), and old rows to new ones.
  struct Mapping {
    std::vector<std::int32_t> sections;
    std::map<IndexPath, IndexPath> rows;
  };
  class SectionIndex;
  class TitleView;
  // Cells that come or go in an update, and how.
  using CellMotions = std::vector<std::pair<std::shared_ptr<TableViewCell>, TableViewRowAnimation>>;

  // Geometry from the data source; the table's own loads don't go through reloadData.
  void ensureLoaded();
  void reload();
  void relayoutGeometry();
  void loadSections();
  Section measureSection(TableViewDataSource& source, std::int32_t section, float top);
  float supplementaryHeight(std::int32_t section, bool header,
                            const std::optional<std::string>& title);
  const Section* section(std::int32_t index) const;
  void updateContentSize();
  float rowsTop() const;

  // Tiling: cells for the rows in view, made or moved; answers the rows that got new cells.
  std::vector<IndexPath> tileRows(bool reframe);
  void tileHeadersAndFooters();
  void showCell(IndexPath indexPath);
  void recycle(const std::shared_ptr<TableViewCell>& cell);
  void configureCell(TableViewCell& cell, IndexPath indexPath);
  std::shared_ptr<View> supplementaryView(std::int32_t section, bool header);
  void placeFixedViews();

  // Updates.
  Batch& batch();
  void record(const std::function<void(Batch&)>& change);
  void validateBatch(const Batch& batch, const std::vector<Section>& old) const;
  Mapping mapBatch(const Batch& batch, const std::vector<Section>& old) const;
  void applyBatch(const Batch& batch);
  // How far the offset moves so that the rows in view stay where they show when rows before them
  // come or go.
  float shiftKeepingRowsInView(const Mapping& mapping, const std::vector<Section>& old) const;
  CellMotions remapCells(const Batch& batch, const Mapping& mapping, bool animated);
  void remapRowState(const Batch& batch, const Mapping& mapping);
  void remapSupplementaryViews(const Batch& batch, const Mapping& mapping);
  CellMotions tileArrivals(const Batch& batch, const Mapping& mapping);
  void followRowsInView(float shift, const CellMotions& leaving);
  void animateBatch(const CellMotions& entering, const CellMotions& leaving, bool animated);
  Rect slidFrame(const Rect& frame, TableViewRowAnimation animation) const;

  // Cell callbacks and touches.
  void accessoryButtonTapped(const TableViewCell& cell);
  void editControlTapped(TableViewCell& cell);
  void deleteConfirmed(const TableViewCell& cell);
  bool canEditRow(IndexPath indexPath);
  void hideDeleteConfirmation(bool animated);
  void selectFromTouch(IndexPath indexPath);
  std::shared_ptr<TableViewCell> cellAtTouch(const TouchSet& touches) const;
  void sectionIndexTouched(std::int32_t index);

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  float rowHeight_ = kDefaultRowHeight;
  float sectionHeaderHeight_;
  float sectionFooterHeight_;
  std::shared_ptr<View> tableHeaderView_;
  std::shared_ptr<View> backgroundView_;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
  Color separatorColor_ = Color::white(0.8f);
  std::vector<Section> sections_;
  // The width the sections were measured for.
  float measuredWidth_ = 0;
  bool loaded_ = false;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  std::map<std::int32_t, std::shared_ptr<View>> visibleHeaders_;
  std::map<std::int32_t, std::shared_ptr<View>> visibleFooters_;
  std::unordered_map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusePool_;
  std::unordered_map<std::string, const TableViewCellClass*> registeredClasses_;
  std::unique_ptr<Batch> batch_;
  int batchDepth_ = 0;
  std::optional<IndexPath> selectedRow_;
  std::optional<IndexPath> deleteConfirmationRow_;
  std::weak_ptr<TableViewCell> touchedCell_;
  bool editing_ = false;
  std::vector<std::string> indexTitles_;
  std::shared_ptr<SectionIndex> sectionIndex_;
};

}  // namespace platform
