/*
 * Lays out table rows as cards and dresses cells and section headers to match. The class object
 * holds the geometry: the inset of the card from the table, the inset of content from the card,
 * and the extra room for edges and dividers. The style object prepares a cell just before display,
 * and a later layout pass places background, accessory and content, which works only once the cell
 * has a tagged background and a parent table. Section headers reuse the card cell inside a holder
 * view, with side insets measured once from rows already on screen.
 */
#include "ui-toolkit/table/VELTableCellStyle.h"

#include <algorithm>

#include "loom/LMCore.h"
#include "loom/LMGroupedCellAppearance.h"
#include "platform/ui/Transaction.h"
#include "ui-toolkit/common/VELIdiom.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/table/VELCardTableViewCell.h"
#include "ui-toolkit/table/VELDisclosureAccessoryView.h"
#include "ui-toolkit/table/VELGroupedCell.h"

namespace {

// Section header backgrounds and those with tag 0 do not count as cards, so layoutSubviewsOfCell
// leaves such cells' frames alone.
bool hasCardBackground(const platform::TableViewCell& cell) {
  const auto& background = cell.backgroundView();
  return background && background->tag() != 0 &&
         background->tag() != kVELSectionHeaderBackgroundTag;
}

// Actions stay off for the nested layout, whatever the caller's transaction says.
class ScopedActionsDisabled {
 public:
  explicit ScopedActionsDisabled(bool disable = true) {
    platform::Transaction::begin();
    platform::Transaction::setDisableActions(disable);
  }
  ~ScopedActionsDisabled() { platform::Transaction::commit(); }
  // A copy would commit the same transaction twice and upset the nesting.
  ScopedActionsDisabled(const ScopedActionsDisabled&) = delete;
  ScopedActionsDisabled& operator=(const ScopedActionsDisabled&) = delete;
};

}  // namespace

float VELCardEdgeHeight() {
  return 1 + (LMMainScreenIsHighResolution() ? 0.5F : 0);
}

const VELTableCellStyleClass& VELTableCellStyleClass::shared() {
  static const VELTableCellStyleClass metadata;
  return metadata;
}

std::shared_ptr<platform::TableView> VELTableCellStyleClass::parentTableViewForCell(
    platform::View& view) {
  // The search starts at the view itself, so a table passed in is its own answer. It needs a view
  // owned by a shared pointer and gives null when no ancestor is a table.
  for (auto current = view.shared_from_this(); current; current = current->superview()) {
    if (auto table = std::dynamic_pointer_cast<platform::TableView>(current)) return table;
  }
  return nullptr;
}

float VELTableCellStyleClass::backgroundViewHorizontalInsetForTableView(
    const platform::TableView& table) const {
  switch (table.style()) {
    case platform::TableViewStyle::Plain:
      return 17;
    case platform::TableViewStyle::Grouped:
      // The wide margin needs both a pad and a table wider than 320; a 320-wide table on a pad
      // keeps 9.
      return VELIsPadIdiom() && table.frame().size.width > 320 ? 30 : 9;
  }
  return 0;
}

platform::EdgeInsets VELTableCellStyleClass::contentViewInsetsForTableView(
    const platform::TableView& table) const {
  const float hairline = LMMainScreenIsHighResolution() ? 0.5F : 1;
  // Measured from the table's edge, not the card's: a grouped phone table gives 9 + 1 + 0.5 = 10.5
  // at high resolution and 9 + 1 + 1 = 11 otherwise.
  const float inset = backgroundViewHorizontalInsetForTableView(table) + 1 + hairline;
  return {0, inset, 0, inset};
}

platform::EdgeInsets VELTableCellStyleClass::contentViewInsetsAtIndexPath(
    platform::IndexPath indexPath, platform::TableView& table) const {
  auto insets = contentViewInsetsForTableView(table);
  const auto rows = table.numberOfRowsInSection(indexPath.section);
  if (indexPath.row == 0) insets.top += VELCardEdgeHeight();
  // A lone row is both first and last and gets both edges. The comparison also holds for a section
  // that reports no rows, where 0 >= -1.
  if (indexPath.row >= rows - 1) insets.bottom += VELCardEdgeHeight();
  return insets;
}

float VELTableCellStyleClass::extraHeightForCellAtIndexPath(platform::IndexPath indexPath,
                                                            platform::TableView& table) const {
  const auto source = table.dataSource();
  const auto rows = source ? source->numberOfRowsInSection(table, indexPath.section) : 0;
  // A missing data source counts as no rows and is treated like a lone row. At high resolution
  // that is 2 * 1.5 = 3, against 1.5 for an end row and 1 for one in between.
  if (rows <= 1) return 2 * VELCardEdgeHeight();
  if (indexPath.row == 0 || indexPath.row == rows - 1) return VELCardEdgeHeight();
  return 1;
}

float VELTableCellStyleClass::heightForHeaderInSection(
    platform::TableView& table, std::int32_t section,
    const std::optional<std::string>& sectionTitle) const {
  if (!sectionTitle || sectionTitle->empty()) {
    return table.style() == platform::TableViewStyle::Grouped ? 10 : 0;
  }
  if (section != 0) return 61;
  const auto& header = table.tableHeaderView();
  // The placeholder header already takes up its own height, so the first title gives it back: 62 -
  // 1 = 61 with the view made by nilHeaderViewForTableView.
  if (header && header->tag() == kVELNilHeaderViewTag) return 62 - header->frame().size.height;
  return 62;
}

float VELTableCellStyleClass::heightForFooterInSection(platform::TableView& table,
                                                       std::int32_t section) const {
  const auto source = table.dataSource();
  const auto sections = source ? source->numberOfSectionsInTableView(table) : std::nullopt;
  // Without a section count, section 0 is taken as the last and gets the taller footer.
  const std::int32_t last = sections ? *sections - 1 : 0;
  return section == last ? 11 : 1;
}

void VELTableCellStyleClass::prepareTableView(platform::TableView& table) const {
  table.setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  table.setSeparatorColor(platform::Color::clear());
  table.setBackgroundView(nullptr);
  // willDisplayCell reads this colour back from the table to paint cells, so it has to be set
  // before rows are shown.
  table.setBackgroundColor(VELResources::sharedInstance()->backgroundColor());
}

std::shared_ptr<platform::View> VELTableCellStyleClass::nilHeaderViewForTableView(
    const platform::TableView& table) const {
  auto view = platform::View::make<platform::View>({0, 0, table.frame().size.width, 1});
  // The tag is how heightForHeaderInSection recognises this view and subtracts its height.
  view->setTag(kVELNilHeaderViewTag);
  return view;
}

void VELTableCellStyleClass::layoutSubviewsOfCell(platform::TableViewCell& cell) const {
  const auto* appearance = dynamic_cast<const LMGroupedCellAppearance*>(&cell);
  // A divider is drawn unless the cell explicitly says no; a cell without the interface or without
  // an opinion gets one.
  const bool divider = !appearance || appearance->drawsCellDivider().value_or(true);
  layoutSubviewsOfCell(cell, divider);
}

void VELTableCellStyleClass::layoutSubviewsOfCell(platform::TableViewCell& cell,
                                                  bool hasCellDivider) const {
  layoutSubviewsOfCell(cell, parentTableViewForCell(cell), hasCellDivider);
}

void VELTableCellStyleClass::layoutSubviewsOfCell(platform::TableViewCell& cell,
                                                  const std::shared_ptr<platform::TableView>& table,
                                                  bool hasCellDivider) const {
  if (!table || !hasCardBackground(cell)) return;
  const auto bounds = cell.bounds();
  const float h = backgroundViewHorizontalInsetForTableView(*table);
  const platform::Rect background{bounds.origin.x + h, bounds.origin.y, bounds.size.width - 2 * h,
                                  bounds.size.height};
  {
    // Only the background frames are held still here. The content frame below is set after this
    // scope ends and follows the caller's transaction, so it can animate while a cell changes
    // state.
    ScopedActionsDisabled noActions;
    cell.backgroundView()->setFrame(background);
    if (auto selected = cell.selectedBackgroundView()) selected->setFrame(background);
  }

  // A cell the table cannot place is laid out as the first row of section 0.
  const auto indexPath = table->indexPathForCell(cell).value_or(platform::IndexPath{0, 0});
  const auto insets = contentViewInsetsAtIndexPath(indexPath, *table);
  const auto rows = table->numberOfRowsInSection(indexPath.section);
  // The insets count from the table's edge and are turned into distances from the card's edge. In
  // a 320-wide phone table the card spans 9 to 311, so an inset of 10.5 becomes 1.5 on both sides
  // and the content is 302 - 3 = 299 wide.
  const float left = insets.left - background.origin.x;
  float right = insets.right - (bounds.size.width - background.maxX());
  float bottom = insets.bottom;
  // Keeps one point free for the divider; the last row has none below it, nor does a lone row.
  if (hasCellDivider && rows > 1 && indexPath.row != rows - 1) bottom += 1;

  const auto& accessory = cell.accessoryView();
  // A detail button counts as 50 whatever accessory view is set; otherwise the view's own width
  // counts, or nothing without one.
  const float accessoryWidth =
      cell.accessoryType() == platform::TableViewCellAccessoryType::DetailDisclosureButton
          ? 50
          : (accessory ? accessory->bounds().size.width : 0);
  right += accessoryWidth;
  if (accessory) {
    auto frame = accessory->frame();
    frame.origin.x = background.maxX() - accessoryWidth - 16;
    accessory->setFrame(frame);
    right += 6;
  }

  // An editing card on a pad shrinks by 14 on all sides, and background and content share that
  // frame, so the insets worked out above are not used.
  if (VELIsPadIdiom() && cell.isEditing()) {
    const auto editingFrame = background.insetBy(14, 14);
    cell.backgroundView()->setFrame(editingFrame);
    cell.contentView()->setFrame(editingFrame);
    return;
  }
  cell.contentView()->setFrame({background.origin.x + left, bounds.origin.y + insets.top,
                                background.size.width - (left + right),
                                bounds.size.height - (insets.top + bottom)});
}

// The side insets are starting values until sizeSectionsFromVisibleCells measures real rows. The
// bottom of -2 lets a header card reach 2 points below its holder: 50 - 10 + 2 = 42 high.
VELTableCellStyle::VELTableCellStyle()
    : sectionHeaderInsets_(VELIsPadIdiom() ? platform::EdgeInsets{10, 30, -2, 30}
                                           : platform::EdgeInsets{10, 9, -2, 9}) {
  // Content-view rows of a card table are card cells.
  VELCardTableViewCellClass::shared();
}

void VELTableCellStyle::willDisplayCell(platform::TableView& table, platform::TableViewCell& cell,
                                        platform::IndexPath indexPath) {
  cell.setBackgroundColor(platform::Color::clear());
  const auto tableColor = table.backgroundColor();
  // The transparent marker is tested first, so a cell carrying both markers gets no card. In the
  // dark branch the clear colour set above stays.
  if (dynamic_cast<VELTransparentCell*>(&cell)) {
    cell.setBackgroundColor(tableColor);
    if (const auto& background = cell.backgroundView()) {
      background->setBackgroundColor(tableColor);
      background->setTag(kVELTransparentBackgroundTag);
    }
  } else if (dynamic_cast<VELGroupedCell*>(&cell)) {
    VELCardStyle::willDisplayCell(table, cell, indexPath);
    cell.setBackgroundColor(tableColor);
  } else if (usesDarkTheme()) {
    if (auto image = VELResources::sharedInstance()->cellBackgroundSelectedDarkImage()) {
      auto imageView = platform::View::make<platform::ImageView>();
      imageView->setImage(image);
      imageView->sizeToFit();
      imageView->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                     platform::AutoresizingFlexibleHeight);
      // The holder is 2 points larger on each side: a 40 by 40 image gets a 44 by 44 holder and
      // moves to (2, 2), which leaves an even margin that the flexible sizes preserve.
      auto holder = platform::View::make<platform::View>(imageView->bounds().insetBy(-2, -2));
      holder->setAutoresizingMask(imageView->autoresizingMask());
      auto frame = imageView->frame();
      frame.origin = {frame.origin.x + 2, frame.origin.y + 2};
      imageView->setFrame(frame);
      holder->addSubview(imageView);
      cell.setSelectedBackgroundView(holder);
    }
  } else {
    cell.setBackgroundColor(tableColor);
  }
  if (cell.accessoryType() == platform::TableViewCellAccessoryType::DisclosureIndicator) {
    cell.setAccessoryView(VELDisclosureAccessoryView::accessoryView());
  } else if (dynamic_cast<VELDisclosureAccessoryView*>(cell.accessoryView().get())) {
    cell.setAccessoryView(nullptr);
  }
}

platform::TableViewCell& VELTableCellStyle::measuringCell() {
  // Created on first use and then shared, so settings one caller makes on it are still there for
  // the next.
  if (!measuringCell_) {
    measuringCell_ = platform::View::make<platform::TableViewCell>(
        platform::Rect{}, platform::TableViewCellStyle::Default, std::string{});
  }
  return *measuringCell_;
}

std::shared_ptr<platform::View> VELTableCellStyle::headerBackgroundView(platform::TableView& table,
                                                                        std::int32_t section) {
  // The row count goes into the choice of image, so a background built earlier can be out of date
  // once a section gains its first row or loses its last.
  const bool empty = table.numberOfRowsInSection(section) == 0;
  auto background = platform::View::make<platform::ImageView>();
  background->setImage(imageForFirst(true, empty, false, true));
  background->setTag(kVELSectionHeaderBackgroundTag);
  background->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                  platform::AutoresizingFlexibleHeight);
  return background;
}

void VELTableCellStyle::sizeSectionsFromVisibleCells(platform::TableView& table) {
  const auto cells = table.visibleCells();
  // With no cells on screen the flag stays unset and a later call can still measure.
  if (didSizeSections_ || cells.empty()) return;
  didSizeSections_ = true;
  for (const auto& cell : cells) {
    if (!cell->backgroundView()) continue;
    // Layout has to run first, or the background might not have its card frame yet. A card from 9
    // to 311 in a 320-wide table gives 9 on both sides.
    cell->layoutIfNeeded();
    const auto frame =
        cell->backgroundView()->convertRectToView(cell->backgroundView()->bounds(), &table);
    sectionHeaderInsets_.left = frame.minX();
    sectionHeaderInsets_.right = table.bounds().maxX() - frame.maxX();
    return;
  }
  // Reached only when no visible cell has a background; headers then span the full holder.
  sectionHeaderInsets_ = {};
}

std::shared_ptr<platform::View> VELTableCellStyle::viewForContentViewObject(
    platform::TableView& table, const LMObjectPtr& object, std::int32_t section) {
  auto card = platform::View::make<VELCardTableViewCell>({}, platform::TableViewCellStyle::Default,
                                                         std::string{});
  card->shouldUpdateCellWithObject(object);
  card->setBackgroundView(headerBackgroundView(table, section));
  card->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                            platform::AutoresizingFlexibleHeight);
  card->setBackgroundColor(table.backgroundColor());
  card->setUserInteractionEnabled(false);

  auto holder = platform::View::make<platform::View>({0, 0, table.frame().size.width, 50});
  // Must come before the card's frame is set, because it may replace the insets used there.
  sizeSectionsFromVisibleCells(table);
  card->setFrame(holder->bounds().insetBy(sectionHeaderInsets_));
  holder->addSubview(card);
  return holder;
}

void VELTableCellStyle::updateBackgroundForHeaderView(platform::TableView& table,
                                                      platform::View& header,
                                                      std::int32_t section) {
  if (header.subviews().empty()) return;
  // Relies on viewForContentViewObject putting the card in as the holder's first subview; a header
  // built any other way is left untouched.
  auto* card = dynamic_cast<VELCardTableViewCell*>(header.subviews().front().get());
  if (!card) return;
  auto background = headerBackgroundView(table, section);
  background->setFrame(card->bounds());
  card->setBackgroundView(std::move(background));
}
