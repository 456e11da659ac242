/*
 * Shows one device in a list row: an icon, the device's name and a status line.
 * updateViewWithObject creates the subviews on first use, fills them and requests a layout, and
 * layoutSubviews then measures the texts and places them. prepareForReuse empties the texts but
 * keeps the subviews for the next object.
 */
#include "idle-screen/UI/PlixingView.h"

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "idle-screen/UI/PlixingViewObject.h"
#include "loom/LMCore.h"
#include "platform/gfx/Image.h"

using namespace platform;

const PlixingViewClass& PlixingViewClass::shared() {
  static const PlixingViewClass metadata;
  return metadata;
}

std::shared_ptr<View> PlixingViewClass::makeContentView() const {
  return View::make<PlixingView>();
}

std::optional<float> PlixingViewClass::heightForObject(const LMObjectPtr& /*object*/,
                                                       float /*width*/) const {
  // The same for every object and width, so no view has to be built or measured to learn it.
  return kHeight;
}

void PlixingView::updateViewWithObject(const LMObjectPtr& object) {
  // A null object or one of another type leaves the view as it was.
  const auto* plixing = dynamic_cast<const PlixingViewObject*>(object.get());
  if (!plixing) return;
  // Set in both cases, so a view reused after a disabled row does not stay faded.
  setAlpha(plixing->disabled() ? 0.3f : 1.0f);
  if (!plixIcon_) {
    plixIcon_ = View::make<ImageView>();
    plixIcon_->setImage(AppImageNamed("nav_item_discover"));
    plixIcon_->sizeToFit();
    addSubview(plixIcon_);
  }
  if (!deviceNameLabel_) {
    deviceNameLabel_ = View::make<Label>();
    deviceNameLabel_->setTextColor(AppAccentColor());
    deviceNameLabel_->setBackgroundColor(Color::clear());
    addSubview(deviceNameLabel_);
  }
  const auto& device = plixing->device();
  // No device, or a device without a name, gives an empty label.
  deviceNameLabel_->setText(device ? device->friendlyName().value_or("") : "");
  if (!deviceStatusLabel_) {
    deviceStatusLabel_ = View::make<Label>();
    // If the font is not found, the label keeps the one it has.
    if (const auto font = Font::withName("Helvetica Neue", 14)) deviceStatusLabel_->setFont(*font);
    addSubview(deviceStatusLabel_);
  }
  // Both branches become a temporary optional, which the const reference keeps alive to the end of
  // the method.
  const auto& metadata = device ? device->applicationMetadata() : std::nullopt;
  const auto applicationName = metadata ? metadata->applicationName() : std::nullopt;
  deviceStatusLabel_->setText(
      applicationName && !applicationName->empty()
          ? AppLocalizedFormat("HALCREST_NOW_PLIXING_FORMAT", *applicationName)
          : AppLocalizedString("DEVICE_LIST_STATE_READY"));
  // New texts may need other heights, and these are measured only in layoutSubviews.
  setNeedsLayout();
}

void PlixingView::prepareForReuse() {
  if (deviceNameLabel_) deviceNameLabel_->setText("");
  if (deviceStatusLabel_) deviceStatusLabel_->setText("");
}

void PlixingView::layoutSubviews() {
  View::layoutSubviews();
  // Layout can run before the first object arrives, when the subviews do not exist yet.
  if (!plixIcon_ || !deviceNameLabel_ || !deviceStatusLabel_) return;
  const float width = bounds().size.width;
  const auto iconSize = plixIcon_->frame().size;
  plixIcon_->setFrame(ManualLayoutUtils::makeRectOfSize(iconSize, 8, 8));
  auto nameSize = deviceNameLabel_->sizeThatFits({width - iconSize.width - 8, 0});
  // Replaces the measured width, so only the height comes from the text. With width 320 and an
  // icon 30 wide, the name gets 320 - 30 - 8 = 282.
  nameSize.width = width - iconSize.width - 8;
  deviceNameLabel_->setFrame(
      ManualLayoutUtils::makeRectOfSizeRightAlignedAfterRect(nameSize, plixIcon_->frame(), 8, 8));
  auto statusSize = deviceStatusLabel_->sizeThatFits({width - 8, 0});
  statusSize.width = width - 8;
  // Placed 8 below the name: a name at y 8 and 20 high puts the status at 36.
  deviceStatusLabel_->setFrame(ManualLayoutUtils::makeRectOfSize(
      statusSize, 8, deviceNameLabel_->frame().origin.y + nameSize.height + 8));
}
