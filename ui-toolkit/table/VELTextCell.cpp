#include "ui-toolkit/table/VELTextCell.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "loom/LMCore.h"
#include "loom/LMSubtitleCellObject.h"
#include "platform/ui/TableViewDelegate.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/content-views/VELTextContentView.h"
#include "ui-toolkit/table/VELTableCellStyle.h"

using platform::EdgeInsets;
using platform::Rect;

const VELTextCellClass& VELTextCellClass::shared() {
  static const VELTextCellClass metadata;
  return metadata;
}

std::shared_ptr<platform::TableViewCell> VELTextCellClass::makeCell(
    platform::TableViewCellStyle style, std::string reuseIdentifier) const {
  return platform::View::make<VELTextCell>({0, 0, 320, platform::TableViewCell::kDefaultHeight},
                                           style, std::move(reuseIdentifier));
}

platform::Font VELTextCellClass::textFont() const {
  return VELResources::sharedInstance()->cardTextFont();
}

platform::Font VELTextCellClass::detailTextFont() const {
  return VELResources::sharedInstance()->cardDetailTextFont();
}

std::optional<std::string> VELTextCellClass::textFromObject(const LMObjectPtr& object) const {
  const auto* titled = dynamic_cast<const LMTitleCellObject*>(object.get());
  return titled ? titled->title() : std::nullopt;
}

std::optional<std::string> VELTextCellClass::detailTextFromObject(const LMObjectPtr& object) const {
  const auto* subtitled = dynamic_cast<const LMSubtitleCellObject*>(object.get());
  return subtitled ? subtitled->subtitle() : std::nullopt;
}

std::shared_ptr<const platform::Image> VELTextCellClass::imageFromObject(
    const LMObjectPtr& object) const {
  const auto* titled = dynamic_cast<const LMTitleCellObject*>(object.get());
  return titled ? titled->image() : nullptr;
}

EdgeInsets VELTextCellClass::textInsetsFromObject(const LMObjectPtr& object) const {
  const auto image = imageFromObject(object);
  const float width = image ? image->size().width : 0;
  return {0, width > 0 ? width + 10 : 0, 0, 0};
}

Rect VELTextCellClass::contentBoundsWithTableView(platform::TableView& tableView,
                                                  platform::IndexPath indexPath) const {
  auto bounds =
      tableView.bounds()
          .insetBy(VELTableCellStyleClass::shared().contentViewInsetsForTableView(tableView))
          .insetBy(cellPadding());
  // The delegate decorates a stand-in cell to tell which accessory the row gets.
  const auto prototype = platform::View::make<platform::TableViewCell>(
      {}, platform::TableViewCellStyle::Default, std::string{});
  if (const auto delegate = tableView.delegate()) {
    delegate->willDisplayCell(tableView, *prototype, indexPath);
  }
  switch (prototype->accessoryType()) {
    case platform::TableViewCellAccessoryType::DisclosureIndicator:
      bounds.size.width -= 18;
      break;
    case platform::TableViewCellAccessoryType::DetailDisclosureButton:
      bounds.size.width -= 50;
      break;
    case platform::TableViewCellAccessoryType::None:
      break;
  }
  return bounds;
}

float VELTextCellClass::heightOfString(const std::optional<std::string>& text,
                                       const platform::Font& font, std::int32_t numberOfLines,
                                       platform::LineBreakMode mode, float minimumFontSize,
                                       float* actualFontSize, float width) {
  if (!text) return 0;
  return VELTextContentViewClass::heightOfString(*text, font, numberOfLines, mode, minimumFontSize,
                                                 actualFontSize, width);
}

float VELTextCellClass::textHeightForObject(const LMObjectPtr& object,
                                            platform::IndexPath indexPath,
                                            platform::TableView& tableView) const {
  const float width = contentBoundsWithTableView(tableView, indexPath)
                          .insetBy(textInsetsFromObject(object))
                          .size.width;
  const float text = heightOfString(textFromObject(object), textFont(), numberOfTextLines(),
                                    textLineBreakMode(), minimumTextFontSize(), nullptr, width);
  const float detail =
      heightOfString(detailTextFromObject(object), detailTextFont(), numberOfDetailTextLines(),
                     detailTextLineBreakMode(), minimumDetailTextFontSize(), nullptr, width);
  const auto image = imageFromObject(object);
  return std::max(text + detail, image ? image->size().height : 0.0F);
}

std::optional<float> VELTextCellClass::heightForObject(const LMObjectPtr& object,
                                                       platform::IndexPath indexPath,
                                                       platform::TableView& tableView) const {
  const auto padding = cellPadding();
  const auto insets = textInsetsFromObject(object);
  const float height = textHeightForObject(object, indexPath, tableView) + padding.top +
                       padding.bottom + insets.top + insets.bottom;
  return std::max(height, LMMinimumTouchTargetSize());
}

VELTextCellObject::VELTextCellObject(std::optional<std::string> title,
                                     std::shared_ptr<const platform::Image> image)
    : LMTitleCellObject(std::move(title), std::move(image)) {
  setCellClass(&VELTextCellClass::shared());
}

VELTextCell::VELTextCell(platform::TableViewCellStyle /*style*/, std::string reuseIdentifier)
    : LMTextCell(platform::TableViewCellStyle::Subtitle, std::move(reuseIdentifier)) {}

void VELTextCell::setUp(const Rect& frame) {
  LMTextCell::setUp(frame);
  const auto resources = VELResources::sharedInstance();
  const auto& cls = textClass();
  const auto styleLabel = [&](platform::Label& label, const platform::Font& font,
                              const platform::Color& color, std::int32_t lines,
                              platform::LineBreakMode mode) {
    label.setFont(font);
    label.setTextColor(color);
    label.setBackgroundColor(platform::Color::white(1, 1));
    label.setHighlightedTextColor(resources->highlightedTextColor());
    label.setNumberOfLines(lines);
    label.setLineBreakMode(mode);
  };
  styleLabel(*textLabel(), cls.textFont(), resources->mediumTextColor(), cls.numberOfTextLines(),
             cls.textLineBreakMode());
  styleLabel(*detailTextLabel(), cls.detailTextFont(), resources->lightTextColor(),
             cls.numberOfDetailTextLines(), cls.detailTextLineBreakMode());
  imageView()->setContentMode(platform::ViewContentMode::Center);
}

bool VELTextCell::shouldUpdateCellWithObject(const LMObjectPtr& object) {
  const auto& cls = textClass();
  textInsets_ = cls.textInsetsFromObject(object);
  textLabel()->setText(cls.textFromObject(object).value_or(""));
  detailTextLabel()->setText(cls.detailTextFromObject(object).value_or(""));
  imageView()->setImage(cls.imageFromObject(object));
  if (const auto* textObject = dynamic_cast<const VELTextCellObject*>(object.get())) {
    setAccessibilityIdentifier(textObject->accessibilityIdentifier());
  }
  setNeedsLayout();
  return true;
}

Rect VELTextCell::boundsForText() const {
  return contentView()->bounds().insetBy(textClass().cellPadding()).insetBy(textInsets_);
}

void VELTextCell::layoutSubviews() {
  LMTextCell::layoutSubviews();
  VELTableCellStyleClass::shared().layoutSubviewsOfCell(*this);
  if (debugColorizeSubviews_) {
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> channel(0, 127);
    for (const auto& view : contentView()->subviews()) {
      view->setBackgroundColor(platform::Color::rgba((64 + channel(random)) / 255.0F,
                                                     (64 + channel(random)) / 255.0F,
                                                     (64 + channel(random)) / 255.0F, 1));
    }
  }
  const auto& cls = textClass();
  const auto content = contentView()->bounds();
  const auto padding = cls.cellPadding();
  if (const auto image = imageView()->image()) {
    const auto size = image->size();
    const float padded = content.size.height - padding.top - padding.bottom;
    imageView()->setFrame({content.origin.x + padding.left,
                           content.origin.y + padding.top + std::floor((padded - size.height) / 2),
                           size.width, size.height});
  }
  const auto text = boundsForText();
  float actualText = 0;
  float actualDetail = 0;
  const float textHeight = VELTextCellClass::heightOfString(
      textLabel()->text(), cls.textFont(), cls.numberOfTextLines(), cls.textLineBreakMode(),
      cls.minimumTextFontSize(), &actualText, text.size.width);
  const float detailHeight = VELTextCellClass::heightOfString(
      detailTextLabel()->text(), cls.detailTextFont(), cls.numberOfDetailTextLines(),
      cls.detailTextLineBreakMode(), cls.minimumDetailTextFontSize(), &actualDetail,
      text.size.width);
  if (actualText > 0) textLabel()->setFont(cls.textFont().withSize(actualText));
  if (actualDetail > 0) detailTextLabel()->setFont(cls.detailTextFont().withSize(actualDetail));
  const float offset = std::floor((text.size.height - (textHeight + detailHeight)) / 2);
  textLabel()->setFrame({text.origin.x, text.origin.y + offset, text.size.width, textHeight});
  detailTextLabel()->setFrame(
      {text.origin.x, text.origin.y + offset + textHeight, text.size.width, detailHeight});
}
