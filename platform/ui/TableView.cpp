/*
 * Turns a data source's sections and rows into a scrolling column and keeps cells only for the
 * rows in the bounds. loadSections measures the list into sections_, which hit testing, scrolling
 * and tiling all read; layoutSubviews then recycles cells that left, asks for new ones and places
 * headers and footers. Updates are recorded until the outermost endUpdates, when old index paths
 * are mapped to new ones and the cells on screen, the selection and the delete confirmation are
 * carried over. By then the model must match the recorded changes, as the counts are asserted.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/core/Assert.h"
#include "platform/ui/Label.h"

namespace platform {

const TableViewClass& TableViewClass::shared() {
  static const TableViewClass metadata;
  return metadata;
}

// The geometry of one section in content coordinates.
struct TableView::Section {
  // Tops are absolute, measured from the top of the content. A section at 100 with a header of 22
  // and two rows of 44 has its rows at 122 and 166 and its footer at 210.
  float top = 0;
  float headerHeight = 0;
  float footerHeight = 0;
  // Runs parallel to rowHeights and does not decrease, which the binary searches for rows depend
  // on.
  std::vector<float> rowTops;
  std::vector<float> rowHeights;
  std::optional<std::string> headerTitle;
  std::optional<std::string> footerTitle;

  std::int32_t rowCount() const { return static_cast<std::int32_t>(rowTops.size()); }
  float rowsTop() const { return top + headerHeight; }
  float footerTop() const {
    // Without rows the footer follows the header directly.
    return rowTops.empty() ? rowsTop() : rowTops.back() + rowHeights.back();
  }
  float bottom() const { return footerTop() + footerHeight; }
};

// The updates of one batch; rows and sections to delete or reload as they were before it, to
// insert as they are after it.
struct TableView::Batch {
  // Keyed by path, so a row recorded twice for the same kind of change counts once and keeps the
  // last animation.
  std::map<IndexPath, TableViewRowAnimation> deletedRows;
  std::map<IndexPath, TableViewRowAnimation> insertedRows;
  std::map<IndexPath, TableViewRowAnimation> reloadedRows;
  std::vector<std::pair<IndexPath, IndexPath>> movedRows;
  std::map<std::int32_t, TableViewRowAnimation> deletedSections;
  std::map<std::int32_t, TableViewRowAnimation> insertedSections;
  std::map<std::int32_t, TableViewRowAnimation> reloadedSections;
  std::vector<std::pair<std::int32_t, std::int32_t>> movedSections;

  // Moves carry no animation value and so count as animated; a batch whose other entries are all
  // None is applied in one step.
  bool animates() const {
    const auto any = [](const auto& map) {
      return std::any_of(map.begin(), map.end(), [](const auto& entry) {
        return entry.second != TableViewRowAnimation::None;
      });
    };
    return any(deletedRows) || any(insertedRows) || any(reloadedRows) || any(deletedSections) ||
           any(insertedSections) || any(reloadedSections) || !movedRows.empty() ||
           !movedSections.empty();
  }
};

// A section header or footer that shows a title.
class TableView::TitleView : public View {
 public:
  TitleView(std::string title, TableViewStyle style, bool header)
      : title_(std::move(title)), style_(style), header_(header) {}

  // The label is built here from the values the constructor stored. Plain headers get light text
  // on a grey band, while footers and grouped headers get dark text on a clear background.
  void setUp(const Rect& frame) override {
    View::setUp(frame);
    const bool plainHeader = header_ && style_ == TableViewStyle::Plain;
    label_ = View::make<Label>();
    label_->setText(title_);
    label_->setBackgroundColor(Color::clear());
    label_->setFont(header_ ? Font::boldSystemFont(plainHeader ? 17 : 15) : Font::systemFont(14));
    label_->setTextColor(plainHeader ? Color::white(1) : Color::white(0.3f));
    addSubview(label_);
    setBackgroundColor(plainHeader ? Color::white(0.6f) : Color::clear());
  }

  void layoutSubviews() override {
    const float inset =
        style_ == TableViewStyle::Plain ? TableViewCell::kPadding : 2 * TableViewCell::kPadding;
    label_->setFrame(bounds().insetBy(inset, 0));
  }

 private:
  std::string title_;
  TableViewStyle style_;
  bool header_;
  std::shared_ptr<Label> label_;
};

// The section index: one title per line, down the right edge of the visible bounds.
class TableView::SectionIndex : public View {
 public:
  // Weak because the table owns this view; a strong pointer back would keep both alive.
  explicit SectionIndex(std::weak_ptr<TableView> table) : table_(std::move(table)) {}

  void setTitles(const std::vector<std::string>& titles) {
    // Labels are rebuilt from scratch, so the old ones must leave the view before the list forgets
    // them.
    for (const auto& label : labels_) label->removeFromSuperview();
    labels_.clear();
    for (const auto& title : titles) {
      auto label = View::make<Label>();
      label->setText(title);
      label->setFont(Font::boldSystemFont(11));
      label->setTextAlignment(TextAlignment::Center);
      label->setBackgroundColor(Color::clear());
      // Touches go to the index view itself, which works out the title from the height of the
      // touch.
      label->setUserInteractionEnabled(false);
      addSubview(label);
      labels_.push_back(label);
    }
    setNeedsLayout();
  }

  void layoutSubviews() override {
    const float line = lineHeight();
    for (std::size_t i = 0; i < labels_.size(); ++i) {
      labels_[i]->setFrame({0, line * static_cast<float>(i), bounds().width(), line});
    }
  }

  void touchesBegan(const TouchSet& touches, const Event& /*event*/) override { touched(touches); }
  void touchesMoved(const TouchSet& touches, const Event& /*event*/) override { touched(touches); }
  // The jump happens on touch down and on movement, so lifting has nothing left to do.
  void touchesEnded(const TouchSet& /*touches*/, const Event& /*event*/) override {}
  void touchesCancelled(const TouchSet& /*touches*/, const Event& /*event*/) override {}

 private:
  float lineHeight() const {
    // Lines shrink to fit but do not exceed 16 points: in 480 points, 40 titles get 12 each, while
    // 10 titles get 16 and leave the rest blank.
    return labels_.empty() ? 0
                           : std::min(16.f, bounds().height() / static_cast<float>(labels_.size()));
  }

  void touched(const TouchSet& touches) {
    const float line = lineHeight();
    const auto table = table_.lock();
    // Without titles or height the line is 0, and dividing by it below must be avoided.
    if (!table || line <= 0) return;
    const float y = touches.front()->locationInView(this).y;
    // floor matters above the view: with a line of 16, y = -3 gives -1 and is rejected, where
    // truncation would give 0 and pick the first title.
    const auto index = static_cast<std::int32_t>(std::floor(y / line));
    if (index >= 0 && index < static_cast<std::int32_t>(labels_.size())) {
      table->sectionIndexTouched(index);
    }
  }

  std::weak_ptr<TableView> table_;
  std::vector<std::shared_ptr<Label>> labels_;
};

// The footer height copies the header height chosen just before. This relies on
// sectionHeaderHeight_ being declared ahead of sectionFooterHeight_, since members are initialized
// in declaration order.
TableView::TableView(TableViewStyle style)
    : style_(style),
      sectionHeaderHeight_(style == TableViewStyle::Plain ? kPlainSectionHeaderHeight
                                                          : kGroupedSectionHeaderHeight),
      sectionFooterHeight_(sectionHeaderHeight_) {}

// Defined here, where Batch is complete, because destroying batch_ needs the full type.
TableView::~TableView() = default;

void TableView::setUp(const Rect& frame) {
  ScrollView::setUp(frame);
  setBackgroundColor(style_ == TableViewStyle::Plain ? Color::white(1) : Color::white(0.94f));
  setAlwaysBounceVertical(true);
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  // Nothing is read from the new source yet; the next layout or count query reloads through
  // ensureLoaded.
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
  // The scroll view receives the same delegate. The copy is passed on before the move below
  // empties the parameter.
  ScrollView::setDelegate(delegate);
  delegate_ = std::move(delegate);
  // The delegate can supply heights, so the geometry is measured again. Before the first load
  // there is none, and reload will ask the delegate itself.
  if (loaded_) relayoutGeometry();
}

void TableView::setRowHeight(float height) {
  rowHeight_ = height;
  if (loaded_) relayoutGeometry();
}

void TableView::setSectionHeaderHeight(float height) {
  sectionHeaderHeight_ = height;
  if (loaded_) relayoutGeometry();
}

void TableView::setSectionFooterHeight(float height) {
  sectionFooterHeight_ = height;
  if (loaded_) relayoutGeometry();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  // For the same view no subview changes are made; the call then serves only to take a new height.
  if (tableHeaderView_ != view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
  }
  // Set again, the same view has its new height taken.
  if (tableHeaderView_) {
    // Only the height of the view's own frame is respected; position and width are imposed.
    const Rect frame = tableHeaderView_->frame();
    tableHeaderView_->setFrame({0, 0, bounds().width(), frame.height()});
  }
  if (loaded_) relayoutGeometry();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_ == view) return;
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  // Stays at index 0, behind the cells; showCell counts on this when it inserts at 1.
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
  separatorStyle_ = style;
  // Only cells on screen are updated here; others get the style from configureCell when they are
  // shown.
  for (const auto& [path, cell] : visible_)
    cell->setSeparator(style != TableViewCellSeparatorStyle::None, separatorColor_);
}

void TableView::setSeparatorColor(const Color& color) {
  separatorColor_ = color;
  // Applies the current style again in order to push the new colour to the cells on screen.
  setSeparatorStyle(separatorStyle_);
}

// Loading and geometry.

void TableView::ensureLoaded() {
  // Lets count queries work before the first layout.
  if (!loaded_) reload();
}

void TableView::reloadData() {
  reload();
}

void TableView::reload() {
  // Comes first, while the cell showing the confirmation can still be found in visible_.
  hideDeleteConfirmation(false);
  // Cells go to the reuse pool, so the next layout can dequeue them for the new data.
  for (const auto& [path, cell] : visible_) recycle(cell);
  visible_.clear();
  for (auto* views : {&visibleHeaders_, &visibleFooters_}) {
    for (const auto& [section, view] : *views) view->removeFromSuperview();
    views->clear();
  }
  // Old index paths may name different rows after a reload, so the selection is dropped.
  if (selectedRow_) selectedRow_.reset();
  // Set before the data source is asked: if it calls back for a count, ensureLoaded must not start
  // another reload.
  loaded_ = true;
  loadSections();
  const auto source = dataSource();
  indexTitles_ =
      source ? source->sectionIndexTitlesForTableView(*this).value_or(std::vector<std::string>{})
             : std::vector<std::string>{};
  // The index view is made when titles first exist and afterwards is hidden, not removed, when
  // there are none.
  if (!indexTitles_.empty() && !sectionIndex_) {
    sectionIndex_ =
        View::make<SectionIndex>({}, std::static_pointer_cast<TableView>(shared_from_this()));
    addSubview(sectionIndex_);
  }
  if (sectionIndex_) {
    sectionIndex_->setTitles(indexTitles_);
    sectionIndex_->setHidden(indexTitles_.empty());
  }
  updateContentSize();
  setNeedsLayout();
}

// Measures again but, unlike reload, keeps cells and selection; the next layout moves the cells to
// their new frames.
void TableView::relayoutGeometry() {
  loadSections();
  updateContentSize();
  setNeedsLayout();
}

std::int32_t TableView::numberOfSections() {
  ensureLoaded();
  return static_cast<std::int32_t>(sections_.size());
}

std::int32_t TableView::numberOfRowsInSection(std::int32_t section) {
  ensureLoaded();
  // A section out of range has 0 rows here rather than failing.
  if (section < 0 || section >= static_cast<std::int32_t>(sections_.size())) return 0;
  return sections_[static_cast<std::size_t>(section)].rowCount();
}

float TableView::rowsTop() const {
  return tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
}

void TableView::loadSections() {
  sections_.clear();
  // Remembered so that layoutSubviews can tell when a new width calls for measuring again.
  measuredWidth_ = bounds().width();
  const auto source = dataSource();
  if (!source) return;
  // A source that does not answer has one section.
  const std::int32_t count = source->numberOfSectionsInTableView(*this).value_or(1);
  float top = rowsTop();
  for (std::int32_t section = 0; section < count; ++section) {
    sections_.push_back(measureSection(*source, section, top));
    // Each section starts where the one before it ends, so a height change moves everything below
    // it.
    top = sections_.back().bottom();
  }
}

TableView::Section TableView::measureSection(TableViewDataSource& source, std::int32_t section,
                                             float top) {
  Section measured;
  measured.top = top;
  measured.headerTitle = source.titleForHeaderInSection(*this, section);
  measured.footerTitle = source.titleForFooterInSection(*this, section);
  // Must be set before rowsTop is read below, as the rows start under the header.
  measured.headerHeight = supplementaryHeight(section, true, measured.headerTitle);
  const std::int32_t rows = source.numberOfRowsInSection(*this, section);
  // A negative count would turn into a huge size in the reserve calls.
  PLATFORM_ASSERT(rows >= 0, "a table section has a negative number of rows");
  const auto delegate = this->delegate();
  float y = measured.rowsTop();
  measured.rowTops.reserve(static_cast<std::size_t>(rows));
  measured.rowHeights.reserve(static_cast<std::size_t>(rows));
  for (std::int32_t row = 0; row < rows; ++row) {
    float height = rowHeight_;
    if (delegate) {
      height = delegate->heightForRowAtIndexPath(*this, IndexPath::forRow(row, section))
                   .value_or(rowHeight_);
    }
    // Negative heights become 0, which keeps the row tops in ascending order for the binary
    // searches.
    height = std::max(0.f, height);
    measured.rowTops.push_back(y);
    measured.rowHeights.push_back(height);
    y += height;
  }
  measured.footerHeight = supplementaryHeight(section, false, measured.footerTitle);
  return measured;
}

float TableView::supplementaryHeight(std::int32_t section, bool header,
                                     const std::optional<std::string>& title) {
  // The height is settled in order: the delegate's height, then at least kTitleHeight for a
  // non-empty title, then the standard height if the delegate supplies a view. Otherwise grouped
  // tables use the standard height and plain ones 0.
  const auto delegate = this->delegate();
  if (delegate) {
    const auto answer = header ? delegate->heightForHeaderInSection(*this, section)
                               : delegate->heightForFooterInSection(*this, section);
    if (answer) return std::max(0.f, *answer);
  }
  const float standard = header ? sectionHeaderHeight_ : sectionFooterHeight_;
  if (title && !title->empty()) return std::max(standard, kTitleHeight);
  if (delegate) {
    // Asked only to learn whether a view exists; supplementaryView asks again when the section
    // comes into view, so the delegate must be ready for repeated calls.
    const auto view = header ? delegate->viewForHeaderInSection(*this, section)
                             : delegate->viewForFooterInSection(*this, section);
    if (view && *view) return standard;
  }
  return style_ == TableViewStyle::Grouped ? standard : 0;
}

void TableView::updateContentSize() {
  // The last section's bottom already includes the table header, because the first section starts
  // at rowsTop().
  const float height = sections_.empty() ? rowsTop() : sections_.back().bottom();
  setContentSize({bounds().width(), height});
}

// Geometry queries.

const TableView::Section* TableView::section(std::int32_t index) const {
  // Null for an index out of range, which the rect queries turn into a zero rectangle. The pointer
  // is valid only until sections_ is measured again.
  if (index < 0 || index >= static_cast<std::int32_t>(sections_.size())) return nullptr;
  return &sections_[static_cast<std::size_t>(index)];
}

Rect TableView::rectForSection(std::int32_t index) const {
  const Section* s = section(index);
  return s ? Rect{0, s->top, bounds().width(), s->bottom() - s->top} : Rect::zero();
}

Rect TableView::rectForHeaderInSection(std::int32_t index) const {
  const Section* s = section(index);
  return s ? Rect{0, s->top, bounds().width(), s->headerHeight} : Rect::zero();
}

Rect TableView::rectForFooterInSection(std::int32_t index) const {
  const Section* s = section(index);
  return s ? Rect{0, s->footerTop(), bounds().width(), s->footerHeight} : Rect::zero();
}

Rect TableView::rectForRowAtIndexPath(IndexPath indexPath) const {
  const Section* s = section(indexPath.section);
  if (!s || indexPath.row < 0 || indexPath.row >= s->rowCount()) return Rect::zero();
  const auto row = static_cast<std::size_t>(indexPath.row);
  return {0, s->rowTops[row], bounds().width(), s->rowHeights[row]};
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect) const {
  std::vector<IndexPath> paths;
  if (rect.isNull()) return paths;
  for (std::size_t index = 0; index < sections_.size(); ++index) {
    const Section& s = sections_[index];
    // Compares the rows' span only, so a section with just its header or footer in the rectangle
    // adds nothing.
    if (s.footerTop() <= rect.minY() || s.rowsTop() >= rect.maxY()) continue;
    // The first row that ends below the rectangle's top.
    auto row = static_cast<std::size_t>(
        std::upper_bound(s.rowTops.begin(), s.rowTops.end(), rect.minY()) - s.rowTops.begin());
    // The search found the first row starting below the top edge; the one before may reach into
    // view. With rows of 44 at 0, 44 and 88 and a rectangle from 50 to 100, the search gives row
    // 2, row 1 ends at 88 and so the result is rows 1 and 2.
    if (row > 0 && s.rowTops[row - 1] + s.rowHeights[row - 1] > rect.minY()) --row;
    for (; row < s.rowTops.size() && s.rowTops[row] < rect.maxY(); ++row) {
      if (s.rowHeights[row] <= 0 && s.rowTops[row] < rect.minY()) continue;
      paths.push_back(
          IndexPath::forRow(static_cast<std::int32_t>(row), static_cast<std::int32_t>(index)));
    }
  }
  return paths;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const {
  for (std::size_t index = 0; index < sections_.size(); ++index) {
    const Section& s = sections_[index];
    // Only y counts. Points on headers and footers fall outside this span and give no row.
    if (point.y < s.rowsTop() || point.y >= s.footerTop()) continue;
    // One before the result is the last row starting at or above the point. Where a row of height
    // 0 shares its top with the next row, this picks the later one, which has the height.
    const auto it = std::upper_bound(s.rowTops.begin(), s.rowTops.end(), point.y);
    if (it == s.rowTops.begin()) return std::nullopt;
    const auto row = static_cast<std::size_t>(it - s.rowTops.begin()) - 1;
    if (point.y >= s.rowTops[row] + s.rowHeights[row]) return std::nullopt;
    return IndexPath::forRow(static_cast<std::int32_t>(row), static_cast<std::int32_t>(index));
  }
  return std::nullopt;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
  std::vector<std::shared_ptr<TableViewCell>> cells;
  cells.reserve(visible_.size());
  // The map is ordered by index path, so cells come out in list order.
  for (const auto& [path, cell] : visible_) cells.push_back(cell);
  return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> paths;
  paths.reserve(visible_.size());
  for (const auto& [path, cell] : visible_) paths.push_back(path);
  return paths;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath indexPath) const {
  const auto found = visible_.find(indexPath);
  // Null for a row that exists but is off screen; the data source is not asked.
  return found == visible_.end() ? nullptr : found->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
  // Searches by identity, as cells do not know their row. Empty when the cell is no longer on
  // screen.
  for (const auto& [path, each] : visible_) {
    if (each.get() == &cell) return path;
  }
  return std::nullopt;
}

void TableView::scrollToRowAtIndexPath(IndexPath indexPath, TableViewScrollPosition position,
                                       bool animated) {
  const Rect row = rectForRowAtIndexPath(indexPath);
  const EdgeInsets& inset = contentInset();
  // The height left between the insets. With bounds of 480 and a top inset of 64 it is 416; for a
  // row from 1000 to 1044, Top gives 936, Middle 1022 - 208 - 64 = 750 and Bottom 1044 - 416 - 64
  // = 564.
  const float visible = bounds().height() - inset.top - inset.bottom;
  float y = contentOffset().y;
  switch (position) {
    case TableViewScrollPosition::None:
      scrollRectToVisible(row, animated);
      return;
    case TableViewScrollPosition::Top:
      y = row.minY() - inset.top;
      break;
    case TableViewScrollPosition::Middle:
      y = row.midY() - visible / 2 - inset.top;
      break;
    case TableViewScrollPosition::Bottom:
      y = row.maxY() - visible - inset.top;
      break;
  }
  // The minimum is applied last, so it wins when the content is too short to scroll and the
  // maximum lies below it.
  const Point target{contentOffset().x,
                     std::max(minimumContentOffset().y, std::min(y, maximumContentOffset().y))};
  if (target != contentOffset()) setContentOffset(target, animated);
}

// Reuse.

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(
    const std::string& identifier) {
  const auto pool = reusePool_.find(identifier);
  if (pool == reusePool_.end() || pool->second.empty()) return nullptr;
  // The cell recycled last is handed out first. It leaves the pool before prepareForReuse, so it
  // cannot be given out twice.
  auto cell = std::move(pool->second.back());
  pool->second.pop_back();
  cell->prepareForReuse();
  return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(
    const std::string& identifier, IndexPath indexPath) {
  auto cell = dequeueReusableCellWithIdentifier(identifier);
  // Unlike the version without a path, this one makes a cell when the pool is empty, so the
  // identifier must have been registered.
  if (!cell) {
    const auto registered = registeredClasses_.find(identifier);
    PLATFORM_ASSERT(registered != registeredClasses_.end(),
                    "no cell class is registered for the table's reuse identifier");
    cell = registered->second->makeCell(TableViewCellStyle::Default, identifier);
  }
  const Rect frame = rectForRowAtIndexPath(indexPath);
  // Sized early so that the data source can fill the cell at its real size; a row of no size
  // leaves the frame alone.
  if (!frame.isEmpty()) cell->setFrame(frame);
  return cell;
}

void TableView::registerClass(const TableViewCellClass& cellClass, const std::string& identifier) {
  // Only the address is kept, so the class object must outlive its use by the table. Registering
  // an identifier again replaces the class.
  registeredClasses_[identifier] = &cellClass;
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
  cell->removeFromSuperview();
  // A batch leaves departing cells at alpha 0, so it is restored here, outside the effect of a
  // surrounding animation.
  View::performWithoutAnimation([&] {
    cell->setAlpha(1);
    cell->setHighlighted(false);
  });
  // A cell without an identifier cannot be asked for again and is simply let go.
  if (!cell->reuseIdentifier().empty()) reusePool_[cell->reuseIdentifier()].push_back(cell);
}

// Tiling.

void TableView::layoutSubviews() {
  ScrollView::layoutSubviews();
  ensureLoaded();
  // Heights may depend on the width (wrapped text): a new width measures them anew, unless
  // updates are open (the model may have changed already; ending them measures it).
  if (measuredWidth_ != bounds().width() && batchDepth_ == 0) loadSections();
  // Also covers a width change during open updates, when measuring is put off but the content must
  // still fit the width.
  if (contentSize().width != bounds().width()) updateContentSize();
  placeFixedViews();
  tileRows(true);
  tileHeadersAndFooters();
}

void TableView::placeFixedViews() {
  const Rect b = bounds();
  // The bounds' origin moves with scrolling, so a view framed to the bounds stays still on screen.
  // The table header is framed at 0 instead and scrolls away.
  if (backgroundView_) backgroundView_->setFrame(b);
  if (tableHeaderView_) {
    tableHeaderView_->setFrame({0, 0, b.width(), tableHeaderView_->frame().height()});
  }
  if (sectionIndex_ && !sectionIndex_->isHidden()) {
    sectionIndex_->setFrame(
        {b.maxX() - kSectionIndexWidth, b.minY(), kSectionIndexWidth, b.height()});
    // Reordered only when something else is on top, to spare the work on layouts that change
    // nothing.
    if (subviews().back() != sectionIndex_) bringSubviewToFront(*sectionIndex_);
  }
}

std::vector<IndexPath> TableView::tileRows(bool reframe) {
  // Comes back in ascending order, which the binary search below requires.
  const std::vector<IndexPath> needed = indexPathsForRowsInRect(bounds());
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (std::binary_search(needed.begin(), needed.end(), it->first)) {
      ++it;
    } else {
      // Cells that left are recycled before new rows are shown, so showCell's data source can
      // reuse them in the same pass.
      recycle(it->second);
      it = visible_.erase(it);
    }
  }
  std::vector<IndexPath> created;
  for (const IndexPath& path : needed) {
    const auto found = visible_.find(path);
    if (found == visible_.end()) {
      showCell(path);
      created.push_back(path);
    } else if (reframe) {
      found->second->setFrame(rectForRowAtIndexPath(path));
    }
  }
  return created;
}

void TableView::showCell(IndexPath indexPath) {
  const auto source = dataSource();
  PLATFORM_ASSERT(source, "a table with rows has a data source");
  auto cell = source->cellForRowAtIndexPath(*this, indexPath);
  PLATFORM_ASSERT(cell, "the table's data source gave no cell");
  // This may run inside an animation block, where a reused cell would otherwise glide in from its
  // previous row.
  View::performWithoutAnimation([&] {
    cell->setFrame(rectForRowAtIndexPath(indexPath));
    configureCell(*cell, indexPath);
  });
  // Called after configuring, so that the delegate has the last word on how the cell looks.
  if (const auto delegate = this->delegate()) delegate->willDisplayCell(*this, *cell, indexPath);
  if (cell->superview().get() != this) {
    // New cells go to the bottom, just above a background view, and so stay beneath headers,
    // footers and the section index.
    insertSubview(cell, backgroundView_ ? 1 : 0);
  }
  visible_[indexPath] = std::move(cell);
}

void TableView::configureCell(TableViewCell& cell, IndexPath indexPath) {
  // A reused cell carries the state of its former row, so each property is set whether or not it
  // applies to this row.
  cell.setSeparator(separatorStyle_ != TableViewCellSeparatorStyle::None, separatorColor_);
  cell.setEditing(editing_ && canEditRow(indexPath), false);
  cell.setShowsDeleteConfirmation(deleteConfirmationRow_ == indexPath, false);
  cell.setSelected(selectedRow_ == indexPath, false);
}

void TableView::tileHeadersAndFooters() {
  const Rect visible = bounds();
  for (const bool header : {true, false}) {
    auto& views = header ? visibleHeaders_ : visibleFooters_;
    // Views still wanted move from the old map to this one; what remains in the old map has left
    // the bounds and is removed after the loop.
    std::map<std::int32_t, std::shared_ptr<View>> kept;
    for (std::int32_t index = 0; index < static_cast<std::int32_t>(sections_.size()); ++index) {
      const Rect rect = header ? rectForHeaderInSection(index) : rectForFooterInSection(index);
      if (rect.height() <= 0 || rect.maxY() <= visible.minY() || rect.minY() >= visible.maxY()) {
        continue;
      }
      std::shared_ptr<View> view;
      if (const auto found = views.find(index); found != views.end()) {
        view = found->second;
        views.erase(found);
      } else {
        view = supplementaryView(index, header);
        if (!view) continue;
        // A new view takes its first frame without animation. The frame set again below is for
        // views kept from before, which may glide when this runs in an animation block.
        View::performWithoutAnimation([&] { view->setFrame(rect); });
        if (view->superview().get() != this) addSubview(view);
      }
      view->setFrame(rect);
      kept[index] = view;
    }
    for (const auto& [index, view] : views) view->removeFromSuperview();
    views = std::move(kept);
  }
  // Headers and footers were added on top of the subviews, perhaps over the section index.
  if (sectionIndex_ && !sectionIndex_->isHidden() && subviews().back() != sectionIndex_) {
    bringSubviewToFront(*sectionIndex_);
  }
}

std::shared_ptr<View> TableView::supplementaryView(std::int32_t index, bool header) {
  if (const auto delegate = this->delegate()) {
    auto view = header ? delegate->viewForHeaderInSection(*this, index)
                       : delegate->viewForFooterInSection(*this, index);
    if (view && *view) return *view;
  }
  const Section* s = section(index);
  // Dereferenced unchecked: the index must belong to sections_, as it does in the tiling loop.
  const auto& title = header ? s->headerTitle : s->footerTitle;
  // Without a view or title there is nothing to show, even if the section reserves height for it.
  if (!title || title->empty()) return nullptr;
  return View::make<TitleView>({}, *title, style_, header);
}

// Batch updates.

TableView::Batch& TableView::batch() {
  // Made at the first change, so an empty pair of beginUpdates and endUpdates applies nothing.
  if (!batch_) batch_ = std::make_unique<Batch>();
  return *batch_;
}

void TableView::beginUpdates() {
  // Calls nest; only the endUpdates that brings the depth back to 0 applies the changes.
  ++batchDepth_;
}

void TableView::endUpdates() {
  PLATFORM_ASSERT(batchDepth_ > 0, "endUpdates without beginUpdates");
  if (--batchDepth_ > 0) return;
  if (!batch_) return;
  // Taken out before applying, so that updates requested by callbacks meanwhile go into a fresh
  // batch.
  const std::unique_ptr<Batch> done = std::move(batch_);
  applyBatch(*done);
}

void TableView::record(const std::function<void(Batch&)>& change) {
  // Opens a level of its own. A lone insertion goes from 0 to 1 and back and is applied at once;
  // between beginUpdates and endUpdates it goes from 1 to 2 and back and waits.
  ++batchDepth_;
  change(batch());
  if (--batchDepth_ > 0) return;
  const std::unique_ptr<Batch> done = std::move(batch_);
  applyBatch(*done);
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                       TableViewRowAnimation animation) {
  record([&](Batch& b) {
    for (const auto& path : indexPaths) b.insertedRows[path] = animation;
  });
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                       TableViewRowAnimation animation) {
  record([&](Batch& b) {
    for (const auto& path : indexPaths) b.deletedRows[path] = animation;
  });
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                       TableViewRowAnimation animation) {
  record([&](Batch& b) {
    for (const auto& path : indexPaths) b.reloadedRows[path] = animation;
  });
}

void TableView::moveRowAtIndexPath(IndexPath from, IndexPath to) {
  record([&](Batch& b) { b.movedRows.emplace_back(from, to); });
}

void TableView::insertSections(const std::set<std::int32_t>& sections,
                               TableViewRowAnimation animation) {
  record([&](Batch& b) {
    for (const auto index : sections) b.insertedSections[index] = animation;
  });
}

void TableView::deleteSections(const std::set<std::int32_t>& sections,
                               TableViewRowAnimation animation) {
  record([&](Batch& b) {
    for (const auto index : sections) b.deletedSections[index] = animation;
  });
}

void TableView::reloadSections(const std::set<std::int32_t>& sections,
                               TableViewRowAnimation animation) {
  record([&](Batch& b) {
    for (const auto index : sections) b.reloadedSections[index] = animation;
  });
}

void TableView::moveSection(std::int32_t from, std::int32_t to) {
  record([&](Batch& b) { b.movedSections.emplace_back(from, to); });
}

namespace {

// Fills the slots of a new list that are not taken by insertions with the survivors of the old
// list, in order: the new index of every survivor.
std::vector<std::int32_t> placeSurvivors(std::size_t survivors, std::int32_t newCount,
                                         const std::set<std::int32_t>& taken,
                                         const char* mismatch) {
  // Survivors and taken slots must fill the new list exactly. Otherwise there would be too few
  // places for the callers, which index them by survivor.
  PLATFORM_ASSERT(survivors + taken.size() == static_cast<std::size_t>(std::max(0, newCount)),
                  mismatch);
  std::vector<std::int32_t> places;
  places.reserve(survivors);
  for (std::int32_t index = 0; index < newCount; ++index) {
    // For three survivors, four slots and slot 1 taken, the places are 0, 2 and 3.
    if (!taken.contains(index)) places.push_back(index);
  }
  return places;
}

template <class Map, class Key>
std::optional<TableViewRowAnimation> lookUp(const Map& map, const Key& key) {
  const auto found = map.find(key);
  if (found == map.end()) return std::nullopt;
  return found->second;
}

std::optional<TableViewRowAnimation> firstOf(
    std::initializer_list<std::optional<TableViewRowAnimation>> answers) {
  // The order of the arguments is the priority: the first answer present wins.
  for (const auto& answer : answers) {
    if (answer) return answer;
  }
  return std::nullopt;
}

}  // namespace

TableView::Mapping TableView::mapBatch(const Batch& b, const std::vector<Section>& old) const {
  Mapping mapping;
  const auto oldCount = static_cast<std::int32_t>(old.size());
  const auto newCount = static_cast<std::int32_t>(sections_.size());
  // Comes first because the steps below index arrays with numbers from the batch.
  validateBatch(b, old);

  // Sections.
  std::set<std::int32_t> movedFrom;
  std::set<std::int32_t> takenSections;
  // Insertions and move targets are numbered in the new list, deletions and move sources in the
  // old one; the two sets must not be mixed.
  for (const auto& [index, animation] : b.insertedSections) takenSections.insert(index);
  for (const auto& [from, to] : b.movedSections) {
    movedFrom.insert(from);
    takenSections.insert(to);
  }
  std::vector<std::int32_t> survivors;
  for (std::int32_t index = 0; index < oldCount; ++index) {
    if (!b.deletedSections.contains(index) && !movedFrom.contains(index))
      survivors.push_back(index);
  }
  const auto places =
      placeSurvivors(survivors.size(), newCount, takenSections,
                     "invalid table update: the number of sections does not add up");
  // -1 stands for a section that is gone. With three old sections, 0 deleted and a new one at 1,
  // the survivors 1 and 2 take places 0 and 2, which gives -1, 0, 2.
  mapping.sections.assign(static_cast<std::size_t>(oldCount), -1);
  for (std::size_t i = 0; i < survivors.size(); ++i) {
    mapping.sections[static_cast<std::size_t>(survivors[i])] = places[i];
  }
  for (const auto& [from, to] : b.movedSections) {
    mapping.sections[static_cast<std::size_t>(from)] = to;
  }

  // Rows of sections that keep their rows.
  std::set<IndexPath> movedRowsFrom;
  std::map<std::int32_t, std::set<std::int32_t>> takenRows;
  for (const auto& [path, animation] : b.insertedRows) takenRows[path.section].insert(path.row);
  for (const auto& [from, to] : b.movedRows) {
    movedRowsFrom.insert(from);
    takenRows[to.section].insert(to.row);
  }
  for (std::int32_t index = 0; index < oldCount; ++index) {
    const std::int32_t target = mapping.sections[static_cast<std::size_t>(index)];
    // Rows of a reloaded section get no mapping, so its row count may change freely and its cells
    // on screen are replaced.
    if (target < 0 || b.reloadedSections.contains(index)) continue;
    const std::int32_t rows = old[static_cast<std::size_t>(index)].rowCount();
    // A moved section takes its rows along with their numbers unchanged.
    if (movedFrom.contains(index)) {
      for (std::int32_t row = 0; row < rows; ++row) {
        mapping.rows[IndexPath::forRow(row, index)] = IndexPath::forRow(row, target);
      }
      continue;
    }
    std::vector<std::int32_t> kept;
    for (std::int32_t row = 0; row < rows; ++row) {
      const IndexPath path = IndexPath::forRow(row, index);
      if (!b.deletedRows.contains(path) && !movedRowsFrom.contains(path)) kept.push_back(row);
    }
    // With five rows, row 1 deleted and one inserted at 0, the rows kept are 0, 2, 3 and 4 and
    // they land at 1, 2, 3 and 4.
    const auto rowPlaces = placeSurvivors(
        kept.size(), sections_[static_cast<std::size_t>(target)].rowCount(), takenRows[target],
        "invalid table update: the number of rows does not add up");
    for (std::size_t i = 0; i < kept.size(); ++i) {
      mapping.rows[IndexPath::forRow(kept[i], index)] = IndexPath::forRow(rowPlaces[i], target);
    }
  }
  // Row moves may cross sections, so they are entered directly, after the rows that stay in order
  // have been placed.
  for (const auto& [from, to] : b.movedRows) mapping.rows[from] = to;
  return mapping;
}

void TableView::validateBatch(const Batch& b, const std::vector<Section>& old) const {
  // Deletions, reloads and move sources are checked against the old list, insertions and move
  // targets against the new one.
  const auto inOld = [&](std::int32_t index) {
    return index >= 0 && index < static_cast<std::int32_t>(old.size());
  };
  const auto inNew = [&](std::int32_t index) { return section(index) != nullptr; };
  const auto oldRow = [&](IndexPath path) {
    return inOld(path.section) && path.row >= 0 &&
           path.row < old[static_cast<std::size_t>(path.section)].rowCount();
  };
  const auto newRow = [&](IndexPath path) {
    return inNew(path.section) && path.row >= 0 && path.row < section(path.section)->rowCount();
  };
  constexpr const char* kMessage = "invalid table update: a row or section out of range";
  for (const auto* sections : {&b.deletedSections, &b.reloadedSections}) {
    for (const auto& [index, animation] : *sections) PLATFORM_ASSERT(inOld(index), kMessage);
  }
  for (const auto& [index, animation] : b.insertedSections) PLATFORM_ASSERT(inNew(index), kMessage);
  for (const auto& [from, to] : b.movedSections) {
    PLATFORM_ASSERT(inOld(from) && inNew(to), kMessage);
  }
  for (const auto* rows : {&b.deletedRows, &b.reloadedRows}) {
    for (const auto& [path, animation] : *rows) PLATFORM_ASSERT(oldRow(path), kMessage);
  }
  for (const auto& [path, animation] : b.insertedRows) PLATFORM_ASSERT(newRow(path), kMessage);
  for (const auto& [from, to] : b.movedRows) PLATFORM_ASSERT(oldRow(from) && newRow(to), kMessage);
}

void TableView::applyBatch(const Batch& b) {
  // Before the first load there are no cells or old geometry to carry over, and reload reads the
  // changed model anyway.
  if (!loaded_) {
    reload();
    return;
  }
  // The old geometry is saved before measuring again, since the mapping and the scroll shift
  // compare the two.
  const std::vector<Section> old = std::move(sections_);
  loadSections();
  const Mapping mapping = mapBatch(b, old);
  // Worked out while the scroll offset is still the old one, which it is compared against.
  const float shift = shiftKeepingRowsInView(mapping, old);
  const bool animated = b.animates();
  CellMotions leaving = remapCells(b, mapping, animated);
  remapRowState(b, mapping);
  remapSupplementaryViews(b, mapping);
  if (shift != 0) followRowsInView(shift, leaving);
  updateContentSize();
  const Point offset = contentOffset();
  const Point limit = maximumContentOffset();
  // Deletions may have left the offset beyond the end of the shorter content.
  if (offset.y > limit.y) setContentOffset({offset.x, std::max(limit.y, minimumContentOffset().y)});
  // Without animation new cells need no starting position; the tiling in animateBatch creates
  // them.
  CellMotions entering = animated ? tileArrivals(b, mapping) : CellMotions{};
  animateBatch(entering, leaving, animated);
}

float TableView::shiftKeepingRowsInView(const Mapping& mapping,
                                        const std::vector<Section>& old) const {
  // At the top of the list what arrives first comes into view.
  if (contentOffset().y <= minimumContentOffset().y) return 0;
  // The first surviving row from here down is the anchor. If a 44-point row is inserted above it
  // and it goes from 88 to 132, the shift is 44.
  const float visibleTop = contentOffset().y + contentInset().top;
  // What rows in view lose is closed up by the rows below them.
  float lostInView = 0;
  for (std::size_t index = 0; index < old.size(); ++index) {
    const Section& s = old[index];
    for (std::size_t row = 0; row < s.rowTops.size(); ++row) {
      const float top = s.rowTops[row];
      const float bottom = top + s.rowHeights[row];
      // Rows wholly above the view cannot be the anchor; their changes show up in how far the
      // anchor moved.
      if (bottom <= visibleTop) continue;
      const auto path =
          IndexPath::forRow(static_cast<std::int32_t>(row), static_cast<std::int32_t>(index));
      const auto target = mapping.rows.find(path);
      if (target == mapping.rows.end()) {
        // Only the visible part counts. With the view's top at 100 and the row from 88 to 132
        // deleted, 32 points are lost; the next row goes from 132 to 88, so the shift is -44 + 32
        // = -12, the part that was above the view.
        lostInView += bottom - std::max(top, visibleTop);
        continue;
      }
      return rectForRowAtIndexPath(target->second).minY() - top + lostInView;
    }
  }
  // No row from the view's top down survived, so there is no anchor and the offset stays.
  return 0;
}

void TableView::followRowsInView(float shift, const CellMotions& leaving) {
  // The cells start from where they show now; the batch's motions take them on from there.
  View::performWithoutAnimation([&] {
    for (const auto& [path, cell] : visible_) cell->setFrame(cell->frame().offsetBy(0, shift));
    // Leaving cells are no longer in visible_ and need a loop of their own, or they would start
    // their exit from the wrong place.
    for (const auto& [cell, animation] : leaving) cell->setFrame(cell->frame().offsetBy(0, shift));
    for (const auto* views : {&visibleHeaders_, &visibleFooters_}) {
      for (const auto& [index, view] : *views) view->setFrame(view->frame().offsetBy(0, shift));
    }
  });
  // Given the same shift as the views above, so that offset and content move together.
  followContent({0, shift});
}

TableView::CellMotions TableView::remapCells(const Batch& b, const Mapping& mapping,
                                             bool animated) {
  // Each cell on screen moves to its row's new place, or leaves.
  std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
  CellMotions leaving;
  for (const auto& [path, cell] : visible_) {
    const auto target = mapping.rows.find(path);
    // A reloaded row still has a place in the mapping, but its cell must be replaced and so takes
    // the leaving path.
    if (target != mapping.rows.end() && !b.reloadedRows.contains(path)) {
      kept[target->second] = cell;
      continue;
    }
    // The row's own animation goes before that of its section; Automatic covers rows that match
    // neither.
    const auto animation =
        firstOf({lookUp(b.deletedRows, path), lookUp(b.reloadedRows, path),
                 lookUp(b.deletedSections, path.section), lookUp(b.reloadedSections, path.section)})
            .value_or(TableViewRowAnimation::Automatic);
    // A cell that leaves with animation stays in the view and is recycled when the animation
    // completes.
    if (animated && animation != TableViewRowAnimation::None) {
      leaving.emplace_back(cell, animation);
    } else {
      recycle(cell);
    }
  }
  visible_ = std::move(kept);
  return leaving;
}

void TableView::remapRowState(const Batch& b, const Mapping& mapping) {
  // Selection and delete confirmation follow their row to its new place. They are dropped if the
  // row is gone or reloaded, as its content may be different.
  for (auto* row : {&selectedRow_, &deleteConfirmationRow_}) {
    if (!*row) continue;
    const auto target = mapping.rows.find(**row);
    if (target == mapping.rows.end() || b.reloadedRows.contains(**row)) {
      row->reset();
    } else {
      *row = target->second;
    }
  }
}

void TableView::remapSupplementaryViews(const Batch& b, const Mapping& mapping) {
  for (auto* views : {&visibleHeaders_, &visibleFooters_}) {
    std::map<std::int32_t, std::shared_ptr<View>> moved;
    for (const auto& [index, view] : *views) {
      const std::int32_t target = mapping.sections[static_cast<std::size_t>(index)];
      // Views of deleted or reloaded sections go at once; tileHeadersAndFooters makes new ones
      // where the new geometry calls for them.
      if (target >= 0 && !b.reloadedSections.contains(index)) {
        moved[target] = view;
      } else {
        view->removeFromSuperview();
      }
    }
    *views = std::move(moved);
  }
}

TableView::CellMotions TableView::tileArrivals(const Batch& b, const Mapping& mapping) {
  // New rows by where they come from.
  std::map<IndexPath, TableViewRowAnimation> arriving(b.insertedRows);
  // Reloads are recorded under old paths, but the cells to come are known by new ones, so the
  // paths are translated.
  for (const auto& [path, animation] : b.reloadedRows) {
    if (const auto target = mapping.rows.find(path); target != mapping.rows.end()) {
      arriving[target->second] = animation;
    }
  }
  std::map<std::int32_t, TableViewRowAnimation> arrivingSections(b.insertedSections);
  for (const auto& [index, animation] : b.reloadedSections) {
    arrivingSections[mapping.sections[static_cast<std::size_t>(index)]] = animation;
  }
  // Their cells start out of sight; rows that only moved into view just appear.
  CellMotions entering;
  View::performWithoutAnimation([&] {
    // False keeps surviving cells at their old frames. The new cells are put at their final places
    // and then moved to their starting ones below.
    for (const IndexPath& path : tileRows(false)) {
      const auto animation =
          firstOf({lookUp(arriving, path), lookUp(arrivingSections, path.section)});
      if (!animation || *animation == TableViewRowAnimation::None) continue;
      const auto& cell = visible_[path];
      entering.emplace_back(cell, *animation);
      cell->setFrame(slidFrame(cell->frame(), *animation));
      cell->setAlpha(0);
    }
  });
  return entering;
}

void TableView::animateBatch(const CellMotions& entering, const CellMotions& leaving,
                             bool animated) {
  // Describes the end state: cells at their rows, arrivals opaque, departures slid off and faded.
  // Run inside an animation it moves everything there together; run directly it applies at once.
  // It captures by reference and so must not outlive this call.
  const auto settle = [&] {
    tileRows(true);
    for (const auto& [cell, animation] : entering) cell->setAlpha(1);
    for (const auto& [cell, animation] : leaving) {
      cell->setFrame(slidFrame(cell->frame(), animation));
      cell->setAlpha(0);
    }
    tileHeadersAndFooters();
  };
  if (!animated) {
    settle();
    return;
  }
  // The weak pointer keeps a running animation from holding the table alive; the leaving cells are
  // copied because the caller's list is gone by completion.
  std::weak_ptr<View> weak = weak_from_this();
  View::animate(kUpdateAnimationDuration, settle, [weak, leaving](bool) {
    const auto self = std::static_pointer_cast<TableView>(weak.lock());
    if (!self) return;
    for (const auto& [cell, animation] : leaving) {
      // A cell back on screen by then belongs to a row again and must not be put in the reuse
      // pool.
      if (!self->indexPathForCell(*cell)) self->recycle(cell);
    }
  });
}

Rect TableView::slidFrame(const Rect& frame, TableViewRowAnimation animation) const {
  // Only Left and Right move a cell, by one table width; the others keep the frame and just fade.
  switch (animation) {
    case TableViewRowAnimation::Right:
      return frame.offsetBy(bounds().width(), 0);
    case TableViewRowAnimation::Left:
      return frame.offsetBy(-bounds().width(), 0);
    default:
      return frame;
  }
}

// Selection and editing.

void TableView::selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated,
                                     TableViewScrollPosition position) {
  // An empty path clears the selection.
  if (!indexPath) {
    if (selectedRow_) deselectRowAtIndexPath(*selectedRow_, animated);
    return;
  }
  // At most one row is selected, so another one is released first.
  if (selectedRow_ && *selectedRow_ != *indexPath) deselectRowAtIndexPath(*selectedRow_, animated);
  selectedRow_ = indexPath;
  // Off screen there is no cell to mark; selectedRow_ remembers the row and configureCell marks
  // the cell when it appears.
  if (const auto cell = cellForRowAtIndexPath(*indexPath)) cell->setSelected(true, animated);
  if (position != TableViewScrollPosition::None) {
    scrollToRowAtIndexPath(*indexPath, position, animated);
  }
}

void TableView::deselectRowAtIndexPath(IndexPath indexPath, bool animated) {
  if (selectedRow_ == indexPath) selectedRow_.reset();
  if (const auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(false, animated);
}

void TableView::setEditing(bool editing, bool animated) {
  if (editing_ == editing) return;
  editing_ = editing;
  // The delete confirmation belongs to editing and closes with it.
  if (!editing) hideDeleteConfirmation(animated);
  for (const auto& [path, cell] : visible_) cell->setEditing(editing && canEditRow(path), animated);
}

bool TableView::canEditRow(IndexPath indexPath) {
  const auto source = dataSource();
  // Rows are editable unless the source says otherwise; without a source none is.
  return source && source->canEditRowAtIndexPath(*this, indexPath).value_or(true);
}

void TableView::hideDeleteConfirmation(bool animated) {
  if (!deleteConfirmationRow_) return;
  const IndexPath row = *deleteConfirmationRow_;
  // The row is copied first because this clears the member it came from.
  deleteConfirmationRow_.reset();
  if (const auto cell = cellForRowAtIndexPath(row))
    cell->setShowsDeleteConfirmation(false, animated);
}

void TableView::editControlTapped(TableViewCell& cell) {
  const auto path = indexPathForCell(cell);
  if (!path) return;
  // Read before hiding, which clears the row. It makes a second tap on the same control close the
  // confirmation, while a tap on another row moves it there.
  const bool wasShowing = deleteConfirmationRow_ == path;
  hideDeleteConfirmation(true);
  if (wasShowing) return;
  deleteConfirmationRow_ = path;
  cell.setShowsDeleteConfirmation(true, true);
}

void TableView::deleteConfirmed(const TableViewCell& cell) {
  const auto path = indexPathForCell(cell);
  if (!path) return;
  // Done before the commit, which may change the list so that the path names another row.
  hideDeleteConfirmation(false);
  if (const auto source = dataSource()) {
    // The table removes nothing itself: the data source must change its model and then report the
    // deletion.
    source->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, *path);
  }
}

void TableView::accessoryButtonTapped(const TableViewCell& cell) {
  const auto path = indexPathForCell(cell);
  const auto delegate = this->delegate();
  // The cell may have left the screen since the tap, in which case it has no path.
  if (path && delegate) delegate->accessoryButtonTappedForRowWithIndexPath(*this, *path);
}

void TableView::sectionIndexTouched(std::int32_t index) {
  const auto source = dataSource();
  if (!source || index < 0 || index >= static_cast<std::int32_t>(indexTitles_.size())) return;
  // Titles and sections need not match one to one; without an answer the title's own position is
  // taken as the section.
  const std::int32_t target =
      source
          ->sectionForSectionIndexTitle(*this, indexTitles_[static_cast<std::size_t>(index)], index)
          .value_or(index);
  if (target < 0 || target >= static_cast<std::int32_t>(sections_.size())) return;
  // Less the top inset, so the section starts below the part the inset covers.
  const float y = rectForSection(target).minY() - contentInset().top;
  setContentOffset({contentOffset().x,
                    std::max(minimumContentOffset().y, std::min(y, maximumContentOffset().y))});
}

bool TableView::touchesShouldCancelInContentView(const View& /*view*/) const {
  return true;
}

std::optional<bool> TableView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
  // The table must not scroll when the touch is on a visible section index, since sliding along it
  // picks titles.
  if (&recognizer == panGestureRecognizer().get() && sectionIndex_ && !sectionIndex_->isHidden()) {
    for (const auto& touch : recognizer.trackedTouches()) {
      const auto view = touch->view();
      if (view && (view == sectionIndex_ || view->isDescendantOf(*sectionIndex_))) return false;
    }
  }
  return ScrollView::gestureRecognizerShouldBegin(recognizer);
}

// Touches that reach the table from its cells select rows.

std::shared_ptr<TableViewCell> TableView::cellAtTouch(const TouchSet& touches) const {
  // Takes the first touch only, so the set must not be empty.
  const auto path = indexPathForRowAtPoint(touches.front()->locationInView(this));
  return path ? cellForRowAtIndexPath(*path) : nullptr;
}

void TableView::touchesBegan(const TouchSet& touches, const Event& /*event*/) {
  touchedCell_.reset();
  // While a delete confirmation shows, a touch only closes it and selects nothing.
  if (deleteConfirmationRow_) {
    hideDeleteConfirmation(true);
    return;
  }
  const auto cell = cellAtTouch(touches);
  // While editing, touches on rows neither highlight nor select.
  if (!cell || editing_) return;
  touchedCell_ = cell;
  cell->setHighlighted(true);
}

void TableView::touchesMoved(const TouchSet& touches, const Event& /*event*/) {
  const auto cell = touchedCell_.lock();
  // Leaving the cell gives up the selection for good: sliding back does not highlight it again, as
  // touchedCell_ is empty.
  if (cell && cellAtTouch(touches) != cell) {
    cell->setHighlighted(false);
    touchedCell_.reset();
  }
}

void TableView::touchesEnded(const TouchSet& /*touches*/, const Event& /*event*/) {
  const auto cell = touchedCell_.lock();
  touchedCell_.reset();
  if (!cell) return;
  cell->setHighlighted(false);
  // The path is looked up now rather than at touch down, as updates in between may have renumbered
  // the rows.
  if (const auto path = indexPathForCell(*cell)) selectFromTouch(*path);
}

void TableView::touchesCancelled(const TouchSet& /*touches*/, const Event& /*event*/) {
  // The highlight goes and no row is selected.
  if (const auto cell = touchedCell_.lock()) cell->setHighlighted(false);
  touchedCell_.reset();
}

void TableView::selectFromTouch(IndexPath indexPath) {
  selectRowAtIndexPath(indexPath, false, TableViewScrollPosition::None);
  // Only selection by touch tells the delegate, and only after the row is marked;
  // selectRowAtIndexPath on its own stays silent.
  if (const auto delegate = this->delegate()) delegate->didSelectRowAtIndexPath(*this, indexPath);
}

}  // namespace platform
