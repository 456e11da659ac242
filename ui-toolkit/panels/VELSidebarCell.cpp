/*
 * Supplies the table with sidebar rows of a fixed height and lays out their contents. The class
 * object makes the cells and reports their height; a cell is styled once in setUp, filled from its
 * object, and positioned on each layout pass. Each override runs the base version first and then
 * adjusts what it left.
 */
#include "ui-toolkit/panels/VELSidebarCell.h"

#include "ui-toolkit/panels/VELPanelResources.h"
#include "ui-toolkit/panels/VELSidebarCellObject.h"

namespace {

constexpr float kHorizontalInset = 13;
constexpr float kVerticalInset = 5;
constexpr float kSidebarTitleX = 67;

}  // namespace

// The function-local static is built once and lives until program exit, so cell objects can store
// its address without owning it.
const VELSidebarCellClass& VELSidebarCellClass::shared() {
  static const VELSidebarCellClass metadata;
  return metadata;
}

std::shared_ptr<platform::TableViewCell> VELSidebarCellClass::makeCell(
    platform::TableViewCellStyle style, std::string reuseIdentifier) const {
  return platform::View::make<VELSidebarCell>({0, 0, 320, 64}, style, std::move(reuseIdentifier));
}

std::optional<float> VELSidebarCellClass::heightForObject(const LMObjectPtr&, platform::IndexPath,
                                                          platform::TableView&) const {
  return 64.0f;
}

void VELSidebarCell::setUp(const platform::Rect& frame) {
  LMTextCell::setUp(frame);
  textLabel()->setFont(VELPanelResources::panelFontForSidebarItem());
  textLabel()->setTextColor(VELPanelResources::panelColorForSidebarItemText());
  textLabel()->setBackgroundColor(platform::Color::clear());
  imageView()->setContentMode(platform::ViewContentMode::Center);
}

void VELSidebarCell::layoutSubviews() {
  LMTextCell::layoutSubviews();
  // The inset starts from the content view's current frame, so the base layout must come first. A
  // 320 by 64 content view becomes 294 by 54.
  contentView()->setFrame(contentView()->frame().insetBy(kHorizontalInset, kVerticalInset));
  // Measured from the cell's bounds, not from the content view, which has already been inset.
  const auto inset = bounds().insetBy(kHorizontalInset, kVerticalInset);
  if (const auto& background = backgroundView()) background->setFrame(inset);
  if (const auto selected = selectedBackgroundView()) selected->setFrame(inset);
  // Centered vertically in the 54-point content height: 11 + 32 + 11 = 54.
  imageView()->setFrame({11, 11, 32, 32});
  const auto content = contentView()->bounds().size;
  // The title takes the width right of its start: 294 - 67 = 227 points in a 320-point row.
  textLabel()->setFrame({kSidebarTitleX, 0, content.width - kSidebarTitleX, content.height});
}

void VELSidebarCell::prepareForReuse() {
  LMTextCell::prepareForReuse();
  // Cleared so that a recycled row cannot show the previous item's highlighted icon.
  imageView()->setHighlightedImage(nullptr);
}

bool VELSidebarCell::shouldUpdateCellWithObject(const LMObjectPtr& object) {
  LMTextCell::shouldUpdateCellWithObject(object);
  // Other object types leave the highlighted icon as it is; an item without one sets it to null.
  if (const auto* item = dynamic_cast<const VELSidebarCellObject*>(object.get())) {
    imageView()->setHighlightedImage(item->highlightedImage());
  }
  return true;
}
