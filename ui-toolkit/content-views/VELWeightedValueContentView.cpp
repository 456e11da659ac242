/*
 * Measures and lays out a row of two texts that share its width by weight. heightForObject() takes
 * the padding and insets off the width, then calculateTextSizes() goes through
 * calculateTextWidths() and calculateMaxWidths() to split what is left and measures each text in
 * its part. layoutSubviews() runs the same calculateTextSizes() on the real text area, so the
 * row's height and the label frames agree as long as both start from the same text width.
 */
#include "ui-toolkit/content-views/VELWeightedValueContentView.h"

#include <algorithm>
#include <cmath>

#include "loom/LMCore.h"
#include "ui-toolkit/content-views/VELWeightedValueContentViewObject.h"

using namespace platform;

namespace {

// A missing text becomes a default-built VELContentString, so the measuring calls need no branch
// for it.
VELContentString plain(const std::optional<std::string>& text) {
  return text ? VELContentString(*text) : VELContentString();
}

}  // namespace

const VELWeightedValueContentViewClass& VELWeightedValueContentViewClass::shared() {
  static const VELWeightedValueContentViewClass metadata;
  return metadata;
}

std::shared_ptr<View> VELWeightedValueContentViewClass::makeContentView() const {
  return View::make<VELWeightedValueContentView>();
}

// Each side falls back on its own: weights of -1 and 3 on the object over class weights of 1 and 1
// give 1:3. Zero counts as set and leaves that side no share. A null object, or one of another
// type, fails the cast and takes both class weights.
std::pair<float, float> VELWeightedValueContentViewClass::weights(const LMObject* object) const {
  const auto* weighted = dynamic_cast<const VELWeightedValueContentViewObject*>(object);
  const float left =
      weighted && weighted->leftTextWeight() >= 0 ? weighted->leftTextWeight() : leftTextWeight();
  const float right = weighted && weighted->rightTextWeight() >= 0 ? weighted->rightTextWeight()
                                                                   : rightTextWeight();
  return {left, right};
}

std::pair<float, float> VELWeightedValueContentViewClass::calculateMaxWidths(const LMObject* object,
                                                                             float width) const {
  const auto [leftWeight, rightWeight] = weights(object);
  const float sum = leftWeight + rightWeight;
  // Two zero weights would divide by zero. With no width for either text both heights become 0,
  // and the row collapses.
  if (sum <= 0) return {0, 0};
  const float left = std::floor(width * leftWeight / sum);
  const float right = std::floor(width * rightWeight / sum);
  // Flooring both shares can leave a point over: 100 at 1:2 gives 33 and 66, and the right side
  // takes the missing 1 to make 67.
  return {left, right + (width - (left + right))};
}

std::pair<float, float> VELWeightedValueContentViewClass::calculateTextWidths(
    const LMObject* object, float width) const {
  auto [left, right] = calculateMaxWidths(object, width);
  Size measured;
  switch (viewToExpandIfNecessary()) {
    case ExpandText:
      // Only the measured width matters in this pass, so no font size is asked for;
      // calculateTextSizes() measures again once the widths are final.
      heightOfString(plain(textFromObject(object)), textFont(), numberOfTextLinesFromObject(object),
                     textLineBreakMode(), minimumTextFontSize(), nullptr, left, &measured);
      // A title narrower than its share leaves the rest to the value: with 100 of 200 and a
      // measured 40.3, the split becomes 41 and 159. Rounding up keeps the title from losing the
      // fraction it needs. A title that fills its share leaves the split alone.
      if (measured.width < left) {
        left = std::ceil(measured.width);
        right = width - left;
      }
      break;
    case ExpandDetailText:
      heightOfString(plain(detailTextFromObject(object)), detailTextFont(),
                     numberOfDetailTextLinesFromObject(object), detailTextLineBreakMode(),
                     minimumDetailTextFontSize(), nullptr, right, &measured);
      // The same the other way round: the value shrinks to its text and the title gets the rest.
      if (measured.width < right) {
        right = std::ceil(measured.width);
        left = width - right;
      }
      break;
    default:
      break;
  }
  // A fractional width loses its fraction here: 100.5 at 1:1 is split into 50 and 50.5 and
  // returned as 50 and 50.
  return {std::floor(left), std::floor(right)};
}

VELWeightedValueTextSizes VELWeightedValueContentViewClass::calculateTextSizes(
    const LMObject* object, float width) const {
  const auto [left, right] = calculateTextWidths(object, width);
  // A side that is not measured below keeps the actual font size of 0 it starts with.
  VELWeightedValueTextSizes sizes;
  // A text without a share of the width shows nothing, so it takes no height either.
  const float textHeight =
      left <= 0 ? 0
                : heightOfString(plain(textFromObject(object)), textFontFromObject(object),
                                 numberOfTextLinesFromObject(object), textLineBreakMode(),
                                 minimumTextFontSize(), &sizes.actualTextFontSize, left);
  const float detailHeight =
      right <= 0
          ? 0
          : heightOfString(plain(detailTextFromObject(object)), detailTextFontFromObject(object),
                           numberOfDetailTextLinesFromObject(object), detailTextLineBreakMode(),
                           minimumDetailTextFontSize(), &sizes.actualDetailTextFontSize, right);
  sizes.textSize = {left, textHeight};
  sizes.detailTextSize = {right, detailHeight};
  return sizes;
}

std::optional<float> VELWeightedValueContentViewClass::heightForObject(const LMObjectPtr& object,
                                                                       float width) const {
  const EdgeInsets padding = paddingFromObject(object.get());
  const EdgeInsets insets = textInsetsFromObject(object.get());
  // Padding wider than the row makes this negative: 20 less 15 and 15 is -10, both shares come out
  // at -5, neither text is measured and the height is 0.
  const float textWidth = width - padding.left - padding.right - insets.left - insets.right;
  const auto sizes = calculateTextSizes(object.get(), textWidth);
  const float height = std::max(sizes.textSize.height, sizes.detailTextSize.height);
  // Tested before the padding is added; otherwise a row without text would still take its padding
  // or the touch minimum.
  if (height <= 0) return 0.0f;
  return std::max(LMMinimumTouchTargetSize(),
                  height + padding.top + padding.bottom + insets.top + insets.bottom);
}

void VELWeightedValueContentView::didSetUp() {
  VELTextContentView::didSetUp();
  // The value's label can be wider than its text, since it spans its whole share, so the alignment
  // is what brings the text to the right edge.
  detailTextLabel()->setTextAlignment(TextAlignment::Right);
}

void VELWeightedValueContentView::layoutSubviews() {
  VELTextContentView::layoutSubviews();
  // The cast is unchecked: a subclass of this view must keep a class object derived from
  // VELWeightedValueContentViewClass.
  const auto& cls = static_cast<const VELWeightedValueContentViewClass&>(contentClass());
  const Rect text = boundsForText();
  const auto sizes = cls.calculateTextSizes(object().get(), text.size.width);
  const auto title = textLabel();
  const auto detail = detailTextLabel();
  // The font sizes found while measuring go to the labels, so that the text is drawn at the size
  // its frame was computed for.
  applyActualFontSize(*title, cls.textFont(), sizes.actualTextFontSize);
  applyActualFontSize(*detail, cls.detailTextFont(), sizes.actualDetailTextFontSize);
  // Each text is centred on its own height: in an area 70 tall starting at 15, a title of 20
  // starts at 40 and a value of 16 at 42.
  title->setFrame({text.origin.x,
                   text.origin.y + std::floor((text.size.height - sizes.textSize.height) / 2),
                   sizes.textSize.width, sizes.textSize.height});
  // Placed back from the right edge, so width that neither text takes ends up between the two
  // labels.
  detail->setFrame(
      {text.maxX() - sizes.detailTextSize.width,
       text.origin.y + std::floor((text.size.height - sizes.detailTextSize.height) / 2),
       sizes.detailTextSize.width, sizes.detailTextSize.height});
}
