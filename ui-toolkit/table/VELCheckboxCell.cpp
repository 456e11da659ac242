/*
 * Keeps a checkable row's object and its visible cell in step. A cell makes itself the object's
 * delegate when it takes the object on, and setChecked then reports changes to it, which redraws
 * the accessory and the selected trait. Unchecked rows carry a clear image as large as the check
 * mark, so the text keeps its width when the state flips. A cell must let go of its old object
 * before it shows another.
 */
#include "ui-toolkit/table/VELCheckboxCell.h"

#include "platform/gfx/GraphicsContextStack.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "ui-toolkit/common/VELResources.h"

std::shared_ptr<VELCheckboxCellObject> VELCheckboxCellObject::objectWithText(
    std::optional<std::string> text, bool checked, std::int32_t elementID) {
  auto object = std::shared_ptr<VELCheckboxCellObject>(new VELCheckboxCellObject(std::move(text)));
  // The form without detail text asks for the default style explicitly; the form with detail text
  // keeps the style its base class gives it.
  object->setCellStyle(platform::TableViewCellStyle::Default);
  object->setCellClass(&VELCheckboxCellClass::shared());
  object->checked_ = checked;
  object->elementID_ = elementID;
  return object;
}

std::shared_ptr<VELCheckboxCellObject> VELCheckboxCellObject::objectWithText(
    std::optional<std::string> text, std::optional<std::string> detailText, bool checked,
    std::int32_t elementID) {
  auto object = std::shared_ptr<VELCheckboxCellObject>(
      new VELCheckboxCellObject(std::move(text), std::move(detailText)));
  object->setCellClass(&VELCheckboxCellClass::shared());
  object->checked_ = checked;
  object->elementID_ = elementID;
  return object;
}

void VELCheckboxCellObject::setChecked(bool checked) {
  // Setting the same value sends no notice. The new value is stored before the delegate is told,
  // so a listener that calls checked() sees it.
  if (checked == checked_) return;
  checked_ = checked;
  if (const auto listener = delegate()) listener->checkboxObjectDidUpdateChecked(*this, checked);
}

const VELCheckboxCellClass& VELCheckboxCellClass::shared() {
  static const VELCheckboxCellClass metadata;
  return metadata;
}

std::shared_ptr<platform::TableViewCell> VELCheckboxCellClass::makeCell(
    platform::TableViewCellStyle style, std::string reuseIdentifier) const {
  return platform::View::make<VELCheckboxCell>({0, 0, 320, platform::TableViewCell::kDefaultHeight},
                                               style, std::move(reuseIdentifier));
}

platform::Rect VELCheckboxCellClass::contentBoundsWithTableView(
    platform::TableView& tableView, platform::IndexPath indexPath) const {
  auto bounds = VELTextCellClass::contentBoundsWithTableView(tableView, indexPath);
  // The mark's width comes off in both states, since checked() plays no part here: with a 14-wide
  // mark, 280 becomes 266.
  if (const auto check = VELResources::sharedInstance()->checkmarkImage()) {
    bounds.size.width -= check->size().width;
  }
  return bounds;
}

// Drawn at the main screen's scale to the check mark's size, so it is kept only while the screen
// and that size stay. An image, not a view: it holds nothing of any screen. Main thread only.
std::shared_ptr<const platform::Image> VELCheckboxCellClass::emptyCheckImage() {
  struct Cache {
    std::weak_ptr<platform::Screen> screen;
    platform::Size size;
    std::shared_ptr<const platform::Image> image;
  };
  static Cache cache;
  const auto screen = platform::Screen::main();
  const auto check = VELResources::sharedInstance()->checkmarkImage();
  const platform::Size size = check ? check->size() : platform::Size{};
  // A screen that has gone locks to null and so no longer matches a live main screen, which forces
  // a redraw.
  if (cache.image && cache.screen.lock() == screen && cache.size == size) return cache.image;
  platform::GraphicsContextStack::beginImageContext(size, false, 0);
  // The image has to be taken while the context is still open.
  cache = {screen, size, platform::GraphicsContextStack::imageFromCurrentImageContext()};
  platform::GraphicsContextStack::endImageContext();
  return cache.image;
}

bool VELCheckboxCell::shouldUpdateCellWithObject(const LMObjectPtr& object) {
  VELTextCell::shouldUpdateCellWithObject(object);
  // Without this the old object would go on updating a cell that now shows something else. If the
  // same object comes back, it is simply attached again below.
  if (object_) object_->setDelegate({});
  object_ = std::dynamic_pointer_cast<VELCheckboxCellObject>(object);
  if (!object_) return true;
  object_->setDelegate(std::dynamic_pointer_cast<VELCheckboxCell>(shared_from_this()));
  setAccessibilityIdentifier(object_->accessibilityIdentifier());
  updateCheckmarkWithChecked(object_->checked());
  return true;
}

void VELCheckboxCell::prepareForReuse() {
  VELTextCell::prepareForReuse();
  if (object_) object_->setDelegate({});
  object_ = nullptr;
}

void VELCheckboxCell::updateCheckmarkWithChecked(bool checked) {
  const auto image = checked ? VELResources::sharedInstance()->checkmarkImage()
                             : VELCheckboxCellClass::emptyCheckImage();
  auto traits = accessibilityTraits();
  // Only the selected bit changes; other traits on the cell survive.
  traits = checked ? (traits | platform::AccessibilityTraitSelected)
                   : (traits & ~static_cast<std::uint64_t>(platform::AccessibilityTraitSelected));
  setAccessibilityTraits(traits);
  auto check = platform::View::make<platform::ImageView>();
  check->setImage(image);
  // The style's layout reads the accessory's width from its bounds, so the view must take the
  // image's size before it is attached.
  check->sizeToFit();
  setAccessoryView(check);
}

void VELCheckboxCell::checkboxObjectDidUpdateChecked(VELCheckboxCellObject& /*object*/,
                                                     bool checked) {
  updateCheckmarkWithChecked(checked);
}
