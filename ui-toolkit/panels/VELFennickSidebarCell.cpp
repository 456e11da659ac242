/*
 * Builds and lays out the light sidebar's table cell. The shared metadata object creates cells and
 * gives their row height; a cell then takes its fonts and colours in setUp, its highlighted icon
 * in shouldUpdateCellWithObject and its frames in layoutSubviews. prepareForReuse drops the icon
 * again before the cell serves another row.
 */
#include "ui-toolkit/panels/VELFennickSidebarCell.h"

#include "ui-toolkit/panels/VELPanelResources.h"
#include "ui-toolkit/panels/VELSidebarCellObject.h"

namespace {

constexpr float kContentInset = 4;
constexpr float kFennickTitleX = 48;

}  // namespace

const VELFennickSidebarCellClass& VELFennickSidebarCellClass::shared() {
  static const VELFennickSidebarCellClass metadata;
  return metadata;
}

std::shared_ptr<platform::TableViewCell> VELFennickSidebarCellClass::makeCell(
    platform::TableViewCellStyle style, std::string reuseIdentifier) const {
  return platform::View::make<VELFennickSidebarCell>({0, 0, 320, 44}, style,
                                                     std::move(reuseIdentifier));
}

std::optional<float> VELFennickSidebarCellClass::heightForObject(const LMObjectPtr&,
                                                                 platform::IndexPath,
                                                                 platform::TableView&) const {
  return 44.0f;
}

void VELFennickSidebarCell::setUp(const platform::Rect& frame) {
  LMTextCell::setUp(frame);
  textLabel()->setFont(VELPanelResources::panelFontForSidebarItem());
  textLabel()->setTextColor(VELPanelResources::panelColorForSidebarItemText());
  textLabel()->setHighlightedTextColor(
      VELPanelResources::fennickPanelColorForSidebarTextHighlight());
  textLabel()->setBackgroundColor(platform::Color::clear());
  imageView()->setContentMode(platform::ViewContentMode::Center);
  // A clear view takes the place of a selection fill, so the highlighted title colour and icon are
  // what mark the row.
  auto selected = platform::View::make();
  selected->setBackgroundColor(platform::Color::clear());
  setSelectedBackgroundView(selected);
}

void VELFennickSidebarCell::layoutSubviews() {
  LMTextCell::layoutSubviews();
  // The inset is applied to the frame the base pass has just left. A content view 320 wide at x 0
  // becomes 312 wide at x 4, which leaves the title 264 after its offset of 48.
  auto content = contentView()->frame();
  content.origin.x += kContentInset;
  content.size.width -= 2 * kContentInset;
  contentView()->setFrame(content);
  imageView()->setFrame({6, 6, 32, 32});
  const auto size = contentView()->bounds().size;
  textLabel()->setFrame({kFennickTitleX, 0, size.width - kFennickTitleX, size.height});
}

void VELFennickSidebarCell::prepareForReuse() {
  LMTextCell::prepareForReuse();
  // An object of another type leaves this image untouched when bound, so the previous row's icon
  // would otherwise remain.
  imageView()->setHighlightedImage(nullptr);
}

bool VELFennickSidebarCell::shouldUpdateCellWithObject(const LMObjectPtr& object) {
  LMTextCell::shouldUpdateCellWithObject(object);
  if (const auto* item = dynamic_cast<const VELSidebarCellObject*>(object.get())) {
    imageView()->setHighlightedImage(item->highlightedImage());
  }
  return true;
}
