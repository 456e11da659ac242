/*
 * Measures and lays out cells that hold a title, a detail text and an image. VELTextCellClass
 * answers for the whole cell class and works out a row's height from the object before a real cell
 * is involved; VELTextCell later fills its labels from the same object and places them. Both sides
 * use the same fonts, padding, text insets and heightOfString functions, so a change to one side
 * alone makes rows too tall or too short for their text. Class flags choose a plain or an
 * attributed label for each text.
 */
#include "ui-toolkit/table/VELTextCell.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "loom/LMAttributedString.h"
#include "loom/LMCore.h"
#include "loom/LMSubtitleCellObject.h"
#include "platform/ui/TableViewDelegate.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/content-views/VELTextContentView.h"
#include "ui-toolkit/table/VELTableCellStyle.h"
#include "ui-toolkit/table/VELTableView.h"

using platform::EdgeInsets;
using platform::Rect;

const VELTextCellClass& VELTextCellClass::shared() {
  // Cell objects keep the address of this instance, so it has to live as long as the program.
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

// A null object or one of another type fails the cast and gives no text, which measures as zero
// height and shows as an empty label.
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
  // Leaves 10 points between image and text: an image 30 wide gives a left inset of 40. Without an
  // image, or with one of zero width, the text starts at the padding.
  return {0, width > 0 ? width + 10 : 0, 0, 0};
}

// Works out the area a row's content will get, since wrapped text can't be measured without its
// width. If the style's insets and the padding each take 10 points a side, a table 320 wide leaves
// 280, and a disclosure indicator brings that down to 262.
Rect VELTextCellClass::contentBoundsWithTableView(platform::TableView& tableView,
                                                  platform::IndexPath indexPath) const {
  auto bounds =
      tableView.bounds()
          .insetBy(VELTableCellStyleClass::shared().contentViewInsetsForTableView(tableView))
          .insetBy(cellPadding());
  // The delegate decorates a stand-in cell to tell which accessory the row gets. A card table's
  // style keeps one for the table's life; other tables get a fresh one.
  const auto* cardTable = dynamic_cast<const VELTableView*>(&tableView);
  const auto style = cardTable ? cardTable->cellStyle() : nullptr;
  const auto fresh =
      style ? nullptr
            : platform::View::make<platform::TableViewCell>(
                  platform::Rect{}, platform::TableViewCellStyle::Default, std::string{});
  // A fresh cell is made just when there is no style, so one of the two is there to be used. A
  // card table without a style takes the fresh cell as well.
  auto& prototype = style ? style->measuringCell() : *fresh;
  // The measuring cell is shared between rows. Without this reset, a delegate that sets no
  // accessory would let the previous row's accessory narrow this one.
  prototype.setAccessoryType(platform::TableViewCellAccessoryType::None);
  if (const auto delegate = tableView.delegate()) {
    delegate->willDisplayCell(tableView, prototype, indexPath);
  }
  // An accessory without a case here leaves the width as it is.
  switch (prototype.accessoryType()) {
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
  // Returns without writing actualFontSize, so a caller that set it to 0 can tell that no size was
  // chosen.
  if (!text) return 0;
  return VELTextContentViewClass::heightOfString(*text, font, numberOfLines, mode, minimumFontSize,
                                                 actualFontSize, width);
}

float VELTextCellClass::heightOfString(const std::optional<platform::AttributedString>& text,
                                       std::int32_t numberOfLines, float width) {
  if (!text || text->length() == 0) return 0;
  // The height is left unbounded so that the line count is what limits the text.
  return LMAttributedStringSizeForLines(&*text, {width, std::numeric_limits<float>::max()},
                                        numberOfLines)
      .height;
}

float VELTextCellClass::textHeightForObject(const LMObjectPtr& object,
                                            platform::IndexPath indexPath,
                                            platform::TableView& tableView) const {
  // Takes the image's share off the content width: 262 with a left inset of 40 leaves 222 for both
  // texts.
  const float width = contentBoundsWithTableView(tableView, indexPath)
                          .insetBy(textInsetsFromObject(object))
                          .size.width;
  const float text = heightOfString(textFromObject(object), textFont(), numberOfTextLines(),
                                    textLineBreakMode(), minimumTextFontSize(), nullptr, width);
  const float detail =
      heightOfString(detailTextFromObject(object), detailTextFont(), numberOfDetailTextLines(),
                     detailTextLineBreakMode(), minimumDetailTextFontSize(), nullptr, width);
  const auto image = imageFromObject(object);
  // The texts are stacked and the image stands beside them, so the taller side counts: 20 + 16 =
  // 36 against an image 48 high gives 48.
  return std::max(text + detail, image ? image->size().height : 0.0F);
}

std::optional<float> VELTextCellClass::heightForObject(const LMObjectPtr& object,
                                                       platform::IndexPath indexPath,
                                                       platform::TableView& tableView) const {
  const auto padding = cellPadding();
  const auto insets = textInsetsFromObject(object);
  // The measured height excludes padding and vertical insets, so they are added back: 48 with 10
  // above and 10 below makes 68.
  const float height = textHeightForObject(object, indexPath, tableView) + padding.top +
                       padding.bottom + insets.top + insets.bottom;
  // A short row is raised to the smallest height that can be tapped comfortably.
  return std::max(height, LMMinimumTouchTargetSize());
}

VELTextCellObject::VELTextCellObject(std::optional<std::string> title,
                                     std::shared_ptr<const platform::Image> image)
    : LMTitleCellObject(std::move(title), std::move(image)) {
  // Ties the object to its cell class. A subclass with a cell class of its own has to set it after
  // this constructor has run.
  setCellClass(&VELTextCellClass::shared());
}

// The requested style is dropped in favour of Subtitle, because the rest of the cell uses the
// detail label without a null check.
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
  // The base class's labels are named explicitly, because this class's textLabel() may return the
  // attributed one. Styling the plain labels comes first in any case, since an attributed label
  // copies its look from them.
  styleLabel(*LMTextCell::textLabel(), cls.textFont(), resources->mediumTextColor(),
             cls.numberOfTextLines(), cls.textLineBreakMode());
  styleLabel(*LMTextCell::detailTextLabel(), cls.detailTextFont(), resources->lightTextColor(),
             cls.numberOfDetailTextLines(), cls.detailTextLineBreakMode());
  // Centred content is drawn at its own size and not scaled to the frame.
  imageView()->setContentMode(platform::ViewContentMode::Center);
}

bool VELTextCell::shouldUpdateCellWithObject(const LMObjectPtr& object) {
  const auto& cls = textClass();
  // Kept for boundsForText, because the object is no longer at hand when the cell is laid out.
  textInsets_ = cls.textInsetsFromObject(object);
  showText(cls.textFromObject(object), cls.textLabelIsAttributed(), false);
  showText(cls.detailTextFromObject(object), cls.detailTextLabelIsAttributed(), true);
  imageView()->setImage(cls.imageFromObject(object));
  if (const auto* textObject = dynamic_cast<const VELTextCellObject*>(object.get())) {
    setAccessibilityIdentifier(textObject->accessibilityIdentifier());
  }
  // A reused cell may keep its size, and then nothing else would ask for a new layout to fit the
  // new text and image.
  setNeedsLayout();
  return true;
}

// Gives callers the label that is actually showing. Code in this class that needs the plain one
// calls LMTextCell::textLabel() instead.
std::shared_ptr<platform::Label> VELTextCell::textLabel() {
  if (textClass().textLabelIsAttributed()) return attributedTextLabel();
  return LMTextCell::textLabel();
}

std::shared_ptr<platform::Label> VELTextCell::detailTextLabel() {
  if (textClass().detailTextLabelIsAttributed()) return attributedDetailTextLabel();
  return LMTextCell::detailTextLabel();
}

const std::shared_ptr<LMAttributedLabel>& VELTextCell::attributedTextLabel() {
  // The first call has a lasting effect: it hides the plain label. For a class whose flag is off,
  // that would hide the label showText still writes to.
  if (!attributedTextLabel_) attributedTextLabel_ = makeAttributedLabel(*LMTextCell::textLabel());
  return attributedTextLabel_;
}

const std::shared_ptr<LMAttributedLabel>& VELTextCell::attributedDetailTextLabel() {
  if (!attributedDetailTextLabel_) {
    attributedDetailTextLabel_ = makeAttributedLabel(*LMTextCell::detailTextLabel());
  }
  return attributedDetailTextLabel_;
}

// Takes over the plain label's look and place; the plain label stays hidden from then on.
std::shared_ptr<LMAttributedLabel> VELTextCell::makeAttributedLabel(platform::Label& plain) {
  auto label = platform::View::make<LMAttributedLabel>();
  // The look is copied once. Later changes to the plain label's font or colours don't carry over.
  label->setFont(plain.font());
  label->setTextColor(plain.textColor());
  label->setBackgroundColor(plain.backgroundColor());
  label->setHighlightedTextColor(plain.highlightedTextColor());
  label->setNumberOfLines(plain.numberOfLines());
  label->setLineBreakMode(plain.lineBreakMode());
  plain.setHidden(true);
  // Label frames are computed in the content view's coordinates, so the label has to be its direct
  // child.
  contentView()->addSubview(label);
  return label;
}

// Missing text is written as an empty string, so that a reused cell doesn't go on showing the
// previous row's text.
void VELTextCell::showText(const std::optional<std::string>& text, bool attributed, bool detail) {
  if (!attributed) {
    (detail ? LMTextCell::detailTextLabel() : LMTextCell::textLabel())->setText(text.value_or(""));
    return;
  }
  const auto& label = detail ? attributedDetailTextLabel() : attributedTextLabel();
  label->setText(text.value_or(""));
}

float VELTextCell::labelHeight(bool detail, float* actualFontSize, float width) {
  const auto& cls = textClass();
  if (detail ? cls.detailTextLabelIsAttributed() : cls.textLabelIsAttributed()) {
    const auto& label = detail ? attributedDetailTextLabel() : attributedTextLabel();
    // An attributed text carries its own fonts, so no font is passed and actualFontSize stays
    // untouched.
    return VELTextCellClass::heightOfString(
        label->attributedText(), detail ? cls.numberOfDetailTextLines() : cls.numberOfTextLines(),
        width);
  }
  if (detail) {
    // Measures with the class's font and not the label's, which an earlier layout may have shrunk.
    // Starting from the shrunken font would keep the text small even after it had room again.
    return VELTextCellClass::heightOfString(
        LMTextCell::detailTextLabel()->text(), cls.detailTextFont(), cls.numberOfDetailTextLines(),
        cls.detailTextLineBreakMode(), cls.minimumDetailTextFontSize(), actualFontSize, width);
  }
  return VELTextCellClass::heightOfString(LMTextCell::textLabel()->text(), cls.textFont(),
                                          cls.numberOfTextLines(), cls.textLineBreakMode(),
                                          cls.minimumTextFontSize(), actualFontSize, width);
}

// The attributed label relays its text out when its frame changes.
void VELTextCell::placeLabel(bool detail, const Rect& frame) {
  const auto& cls = textClass();
  if (detail ? cls.detailTextLabelIsAttributed() : cls.textLabelIsAttributed()) {
    (detail ? attributedDetailTextLabel() : attributedTextLabel())->setFrame(frame);
  } else {
    (detail ? LMTextCell::detailTextLabel() : LMTextCell::textLabel())->setFrame(frame);
  }
}

Rect VELTextCell::boundsForText() const {
  // The counterpart of contentBoundsWithTableView for a real cell. It starts from the content view
  // itself, so no accessory width is subtracted here.
  return contentView()->bounds().insetBy(textClass().cellPadding()).insetBy(textInsets_);
}

void VELTextCell::layoutSubviews() {
  LMTextCell::layoutSubviews();
  // Runs before the content bounds are read, so that any change it makes to the content view
  // counts in the frames below.
  VELTableCellStyleClass::shared().layoutSubviewsOfCell(*this);
  if (debugColorizeSubviews_) {
    std::random_device seed;
    std::mt19937 random(seed());
    // Channels run from 64 to 191, which avoids very dark and very light colours. They are drawn
    // anew on each layout.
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
    // Centres the image in the padded height, on a whole point: content 68 high with 10 of padding
    // above and below leaves 48, so an image 30 high is moved down 9 and sits at 19.
    imageView()->setFrame({content.origin.x + padding.left,
                           content.origin.y + padding.top + std::floor((padded - size.height) / 2),
                           size.width, size.height});
  }
  const auto text = boundsForText();
  // Zero stands for no reported size, as with an attributed label; the label's font is then left
  // alone.
  float actualText = 0;
  float actualDetail = 0;
  const float textHeight = labelHeight(false, &actualText, text.size.width);
  const float detailHeight = labelHeight(true, &actualDetail, text.size.width);
  // Only plain labels shrink their font.
  if (actualText > 0) LMTextCell::textLabel()->setFont(cls.textFont().withSize(actualText));
  if (actualDetail > 0) {
    LMTextCell::detailTextLabel()->setFont(cls.detailTextFont().withSize(actualDetail));
  }
  // Centres both texts as one block: in 48 points, heights of 20 and 16 leave 12, so the title
  // starts at 6 and the detail at 26. If the texts are taller than the area, the offset is
  // negative and they overflow at top and bottom alike.
  const float offset = std::floor((text.size.height - (textHeight + detailHeight)) / 2);
  placeLabel(false, {text.origin.x, text.origin.y + offset, text.size.width, textHeight});
  placeLabel(true,
             {text.origin.x, text.origin.y + offset + textHeight, text.size.width, detailHeight});
}
