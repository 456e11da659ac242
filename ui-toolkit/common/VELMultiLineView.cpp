/*
 * Stacks lines of views from top to bottom, using one routine for measuring and for placing.
 * sizeThatFits() and layoutSubviews() both run sizeOfContentsWithSize(), and a flag decides
 * whether frames are set. Each line goes through updatedSizeOfLine(), which measures its views
 * and, when the line asks for it, walks them again to hand out the free width. The size so far is
 * passed from line to line, so its height is also the top of the next line. Metrics between the
 * views reserve space or shape what follows them.
 */
#include "ui-toolkit/common/VELMultiLineView.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include "platform/core/Random.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"

using namespace platform;

namespace {

const VELMultiLineViewMetric* metricOf(const VELMultiLineView::Element& element) {
  return std::get_if<VELMultiLineViewMetric>(&element);
}

// A null element answers false, so callers can pass a missing neighbour at either end of a line.
bool isMetricOfType(const VELMultiLineView::Element* element, VELMultiLineViewMetric::Type type) {
  const auto* metric = element ? metricOf(*element) : nullptr;
  return metric && metric->type() == type;
}

// A button whose wrapping title measures it, rather than its own sizeThatFits.
bool measuresByTitle(const Button& button) {
  // No title, an image, the marker class or a one-line label each send the button back to its own
  // sizeThatFits.
  const auto title = button.currentTitle();
  return title && !title->empty() && !button.currentImage() &&
         !dynamic_cast<const VELMultiLineButtonImplementsSizeThatFits*>(&button) &&
         button.titleLabel()->numberOfLines() != 1;
}

// Tries fonts one point smaller at a time, down to the label's minimum, and keeps a size only when
// it saves a line. If 17 and 16 points give three lines and 15 and 14 give two, the size measured
// at 15 is kept, as the largest font with that count. It stops early once one line is reached.
Size shrunkToFewerLines(const Label& label, float maxWidth, StringDrawingOptions options,
                        Size size) {
  const Font& font = label.font();
  const float scaleFactor = label.minimumFontSize() / font.pointSize();
  auto lines = static_cast<int>(size.height / font.metrics().lineHeight());
  for (float points = font.pointSize() - 1; lines > 1 && points >= font.pointSize() * scaleFactor;
       points -= 1) {
    const Font smaller = font.withSize(points);
    const Size measured =
        boundingRectWithSize(label.text(), {maxWidth, FLT_MAX}, options,
                             TextAttributes{{std::string(kFontAttributeName), smaller}})
            .size;
    const auto count = static_cast<int>(measured.height / smaller.metrics().lineHeight());
    if (count < lines) {
      lines = count;
      size = measured;
    }
  }
  return size;
}

}  // namespace

const VELMultiLineViewClass& VELMultiLineViewClass::shared() {
  static const VELMultiLineViewClass instance;
  return instance;
}

// Stores the entries and asks for layout; the views are not added as subviews here.
void VELMultiLineView::setLines(std::vector<Entry> lines) {
  lines_ = std::move(lines);
  setNeedsLayout();
}

void VELMultiLineView::setHighlighted(bool highlighted) {
  for (const auto& entry : lines_) {
    const auto* line = std::get_if<std::vector<Element>>(&entry);
    if (!line) continue;
    for (const auto& element : *line) {
      const auto* view = std::get_if<std::shared_ptr<View>>(&element);
      if (auto* label = view ? dynamic_cast<Label*>(view->get()) : nullptr) {
        label->setHighlighted(highlighted);
      }
    }
  }
}

// Measures without setting the frames of the laid-out views, so it can be asked at a width that is
// never used.
Size VELMultiLineView::sizeThatFits(Size size) const {
  return sizeOfContentsWithSize(size, false);
}

void VELMultiLineView::layoutSubviews() {
  View::layoutSubviews();
  sizeOfContentsWithSize(bounds().size, true);
  // Classes are compared by address, so a subclass with metadata of its own is not mirrored here.
  // Mirroring works on finished frames and has to follow the layout above.
  if (&metadata() == &VELMultiLineViewClass::shared()) vel_relayoutSubviewsForRTL(*this);
}

// Both the general rule and this view's own switch must agree.
bool VELMultiLineView::vel_shouldRelayoutSubviewsForRTL() const {
  return VELRTLLayout::vel_shouldRelayoutSubviewsForRTL() && shouldLayoutForRTL_;
}

bool VELMultiLineView::isElementFlexibleEdge(const Element& element) {
  return isMetricOfType(&element, VELMultiLineViewMetric::FlexibleEdges);
}

Size VELMultiLineView::sizeOfLabel(const Label& label, float maxWidth) {
  // Attributed text carries its own fonts, so the label measures itself instead of using its
  // single font below.
  if (label.attributedText()) return label.sizeThatFits({maxWidth, FLT_MAX});

  auto options = StringDrawingOptions::None;
  if (label.lineBreakMode() == LineBreakMode::TruncateTail) {
    options = options | StringDrawingOptions::TruncatesLastVisibleLine;
  }
  // Lets the text wrap at maxWidth; a one-line label is measured without it.
  if (label.numberOfLines() != 1) options = options | StringDrawingOptions::UsesLineFragmentOrigin;
  const Font& font = label.font();
  Size size = boundingRectWithSize(label.text(), {maxWidth, FLT_MAX}, options,
                                   TextAttributes{{std::string(kFontAttributeName), font}})
                  .size;
  const float lineHeight = font.metrics().lineHeight();
  // Shrinking applies only to labels with no line limit that allow it, name a minimum size and
  // need at least two lines at the full size.
  if (label.numberOfLines() == 0 && label.minimumFontSize() > 0 &&
      label.adjustsFontSizeToFitWidth() && size.height >= 2 * lineHeight) {
    return shrunkToFewerLines(label, maxWidth, options, size);
  }
  const auto lineLimit = static_cast<float>(label.numberOfLines());
  // Caps the height at the line limit: with a line height of 20 and a limit of 2, text measuring
  // 60 is cut to 40. A limit of 0 means no cap.
  if (label.numberOfLines() != 0 && size.height >= lineHeight * lineLimit) {
    size.height = lineHeight * lineLimit;
  }
  return size;
}

Size VELMultiLineView::measuredSizeOfView(View& view, float maxWidth) const {
  if (const auto* label = dynamic_cast<const Label*>(&view)) return sizeOfLabel(*label, maxWidth);
  if (const auto* button = dynamic_cast<const Button*>(&view); button && measuresByTitle(*button)) {
    const EdgeInsets content = button->contentEdgeInsets();
    const EdgeInsets title = button->titleEdgeInsets();
    // The insets come off the width before the title wraps and are added back to the result: at a
    // width of 100 with 10 on each side, the title wraps at 80.
    const Size titleSize = sizeOfLabel(
        *button->titleLabel(), maxWidth - content.left - content.right - title.left - title.right);
    return {titleSize.width + content.left + content.right + title.left + title.right,
            titleSize.height + content.top + content.bottom + title.top + title.bottom};
  }
  if (auto* table = dynamic_cast<TableView*>(&view)) {
    // Laid out at the width to learn the height of its rows, then put back.
    const Rect frame = table->frame();
    table->setFrame({0, 0, maxWidth, 0});
    // Reloaded after the width has changed so that the content height belongs to that width. This
    // happens on each measurement, also when only a size is asked for.
    table->reloadData();
    const float height = table->contentSize().height;
    table->setFrame(frame);
    return {maxWidth, height};
  }
  return view.sizeThatFits({maxWidth, FLT_MAX});
}

void VELMultiLineView::colorize(View& view) const {
  // Each channel falls between 64 and 191 of 255, so the colours are never near black or white.
  const auto component = [] { return static_cast<float>(64 + Random::uint64() % 128) / 255.0f; };
  view.setBackgroundColor(Color::rgba(component(), component(), component()));
}

Size VELMultiLineView::sizeOfContentsWithSize(Size size, bool shouldLayout) const {
  const EdgeInsets insets = edgeInsets_;
  const float maxWidth = size.width - insets.left - insets.right;
  // Gathers the state of the line to come; metrics between lines write into it before its views
  // are known.
  VELMultiLineViewLine line(maxWidth);
  Size calculated{0, 0};
  for (const auto& entry : lines_) {
    if (const auto* metric = std::get_if<VELMultiLineViewMetric>(&entry)) {
      if (metric->type() == VELMultiLineViewMetric::MinimumDimension) {
        // Between lines this metric is a minimum height, while inside a line it is a minimum
        // width. It holds for the next line only, as a fresh line object replaces this one
        // afterwards.
        line.minimumHeight = metric->value();
      } else if (metric->type() == VELMultiLineViewMetric::Space) {
        calculated.height += metric->value();
      }
      continue;
    }
    const auto* view = std::get_if<std::shared_ptr<View>>(&entry);
    // A view standing alone is treated as a line of one element, so both kinds of entry share the
    // same path.
    const std::vector<Element> elements =
        view ? std::vector<Element>{*view} : std::get<std::vector<Element>>(entry);
    calculated = updatedSizeOfLine(line, elements, shouldLayout, insets, calculated);
    line = VELMultiLineViewLine(maxWidth);
  }
  // The running size leaves out the insets, which are added once, here.
  return {calculated.width + insets.left + insets.right,
          calculated.height + insets.top + insets.bottom};
}

Size VELMultiLineView::updatedSizeOfLine(VELMultiLineViewLine& line,
                                         const std::vector<Element>& elements, bool shouldLayout,
                                         const EdgeInsets& insets, Size calculatedSize) const {
  // Summed before any view is measured, because views early in the line must know how much is
  // spoken for further along.
  line.totalFixedSpace = 0;
  for (const auto& element : elements) {
    const auto* metric = metricOf(element);
    if (metric && (metric->type() == VELMultiLineViewMetric::MinimumDimension ||
                   metric->type() == VELMultiLineViewMetric::Space)) {
      line.totalFixedSpace += metric->value();
    }
  }
  // Layout always counts flexible spacings; pure measuring leaves them out when ignoreFlexibility_
  // is set, so they then claim no width.
  const bool countsFlexibility = shouldLayout || !ignoreFlexibility_;
  std::optional<float> baseline;
  // Lives across both passes. A view may be listed twice, but setting it on the baseline again
  // gives the same frame.
  std::vector<View*> baselineViews;

  // The first pass measures the views and counts the flexible spacings, and the second hands out
  // their shares. Frames set in the first pass are overwritten by the second.
  for (int phase = 0; phase < 2; ++phase) {
    if (phase == 1 && !line.needsSecondPass()) break;
    line.prepareForPhase();
    float minimumWidth = 0;
    std::uint32_t alignment = 0;
    for (std::size_t index = 0; index < elements.size(); ++index) {
      if (const auto* metric = metricOf(elements[index])) {
        switch (metric->type()) {
          case VELMultiLineViewMetric::Space:
            line.width += metric->value();
            break;
          case VELMultiLineViewMetric::MinimumDimension:
            minimumWidth = std::max(minimumWidth, metric->value());
            break;
          case VELMultiLineViewMetric::FlexibleSpace:
            if (phase == 0) {
              if (countsFlexibility) ++line.numberOfFlexibleSpacings;
            } else {
              // The first spacing to be paid out also takes the rounding remainder, which is then
              // cleared so that it is used only once.
              line.width += line.widthForFlexibleSpace + line.roundingError;
              line.roundingError = 0;
            }
            break;
          case VELMultiLineViewMetric::FlexibleEdges:
            // Only counted here; the share is paid out below, where the neighbouring view is
            // widened.
            if (phase == 0 && countsFlexibility) ++line.numberOfFlexibleSpacings;
            break;
          case VELMultiLineViewMetric::VerticalAlignment:
            // Not a flexible spacing, so it takes no share of the free width either.
            if (phase == 0) alignment = static_cast<std::uint32_t>(metric->value());
            break;
        }
        continue;
      }

      View& view = *std::get<std::shared_ptr<View>>(elements[index]);
      // The view is about to use its own minimum, so that is taken off before the line is asked
      // what remains.
      if (minimumWidth > 0) line.remainingMinimumWidth -= minimumWidth;
      const float remaining = line.remainingWidth();
      if (alignment == VELMultiLineViewMetric::kVerticalAlignmentBaseline ||
          dynamic_cast<ImageView*>(&view)) {
        baselineViews.push_back(&view);
      }
      const Size measured = measuredSizeOfView(view, remaining);
      const float height = std::ceil(measured.height);
      // At least the minimum, but never more than what remains: a minimum of 50 and a measured
      // 30.2 give 50, or 40 when only 40 remain.
      const float width = std::min(remaining, std::max(minimumWidth, std::ceil(measured.width)));

      if (shouldLayout) {
        Rect frame{std::ceil(line.width) + insets.left, insets.top + calculatedSize.height, width,
                   height};
        if (phase == 1) {
          const Element* before = index > 0 ? &elements[index - 1] : nullptr;
          const Element* after = index + 1 < elements.size() ? &elements[index + 1] : nullptr;
          // Each flexible edge beside the view widens it by one share: with a share of 15 and
          // edges on both sides, a width of 40 becomes 70.
          for (const auto* neighbour : {before, after}) {
            if (isMetricOfType(neighbour, VELMultiLineViewMetric::FlexibleEdges)) {
              frame.size.width += line.widthForFlexibleSpace + line.roundingError;
              line.roundingError = 0;
            }
          }
        }
        view.setFrame(frame);
        // A view left without width is hidden, unless it is a button. The flag is set on each
        // layout, so the view returns when there is room, and a hidden label has no say in the
        // baseline.
        view.setHidden(width == 0 && !dynamic_cast<Button*>(&view));
        if (const auto* label = dynamic_cast<Label*>(&view); label && !view.isHidden()) {
          // The lowest baseline in the line wins. A label ending at 30 with a descender of -4 has
          // its baseline at 26.
          const float labelBaseline = frame.maxY() + label->font().metrics().descender;
          baseline = std::max(baseline.value_or(labelBaseline), labelBaseline);
        }
        if (debugColorizeSubviews_) colorize(view);
      }
      line.expandWithViewSize({width, height});
      // A minimum width or an alignment applies only to the next view, so both are cleared after
      // it.
      minimumWidth = 0;
      alignment = 0;
    }
  }

  // Waits until all views are placed, as a later label can still lower the baseline.
  if (shouldLayout && baseline) {
    for (auto* view : baselineViews) {
      Rect frame = view->frame();
      const auto* label = dynamic_cast<Label*>(view);
      // With a baseline of 26, an image view ends at 26, while a label with a descender of -4 ends
      // at 30 so that its text sits on the line.
      const float bottom =
          label ? std::floor(*baseline - label->font().metrics().descender) : std::floor(*baseline);
      frame.origin.y = bottom - frame.size.height;
      view->setFrame(frame);
    }
  }
  return {std::ceil(std::max(calculatedSize.width, line.width)),
          std::ceil(std::max(line.height, line.minimumHeight) + calculatedSize.height)};
}
