#pragma once

#include <memory>
#include <variant>
#include <vector>

#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "ui-toolkit/common/VELMultiLineViewLine.h"
#include "ui-toolkit/common/VELMultiLineViewMetric.h"
#include "ui-toolkit/common/VELRTLLayout.h"

// Buttons that derive from this are measured by their own sizeThatFits.
class VELMultiLineButtonImplementsSizeThatFits {
 public:
  virtual ~VELMultiLineButtonImplementsSizeThatFits() = default;
};

class VELMultiLineViewClass : public platform::ViewClass {
 public:
  static const VELMultiLineViewClass& shared();
  std::string_view name() const override { return "VELMultiLineView"; }
  const platform::ViewClass* superclass() const override { return &platform::ViewClass::shared(); }
};

// Lays its subviews out in horizontal lines stacked from the top. A line is a sequence of views
// and metrics (fixed spaces, minimum widths, flexible spaces, flexible edges, alignment);
// between lines, metrics add vertical space or a minimum height. Each line is measured in a
// first pass that counts its flexible spacings, and, when there is free width to share, laid
// out again in a second pass that hands it out. Measuring and layout run the same routine.
class VELMultiLineView : public platform::View, public VELRTLLayout {
 public:
  using Element = std::variant<std::shared_ptr<platform::View>, VELMultiLineViewMetric>;
  // A line of elements, a line of one view, or a metric between lines.
  using Entry =
      std::variant<std::vector<Element>, std::shared_ptr<platform::View>, VELMultiLineViewMetric>;

  static constexpr float kDefaultEdgeInset = 20;

  const platform::ViewClass& metadata() const override { return VELMultiLineViewClass::shared(); }

  const std::vector<Entry>& lines() const { return lines_; }
  // Marks the view for layout.
  void setLines(std::vector<Entry> lines);
  const platform::EdgeInsets& edgeInsets() const { return edgeInsets_; }
  void setEdgeInsets(const platform::EdgeInsets& insets) { edgeInsets_ = insets; }
  bool debugColorizeSubviews() const { return debugColorizeSubviews_; }
  void setDebugColorizeSubviews(bool colorize) { debugColorizeSubviews_ = colorize; }
  // When measuring, flexible metrics are not counted: the measured width is the natural one.
  bool ignoreFlexibilityInSizeThatFits() const { return ignoreFlexibility_; }
  void setIgnoreFlexibilityInSizeThatFits(bool ignore) { ignoreFlexibility_ = ignore; }
  bool shouldLayoutForRTL() const { return shouldLayoutForRTL_; }
  void setShouldLayoutForRTL(bool layout) { shouldLayoutForRTL_ = layout; }

  // The labels of the line arrays (not single views, not nested views).
  void setHighlighted(bool highlighted);

  platform::Size sizeThatFits(platform::Size size) const override;
  void layoutSubviews() override;
  bool vel_shouldRelayoutSubviewsForRTL() const override;

  static platform::Size sizeOfLabel(const platform::Label& label, float maxWidth);
  static bool isElementFlexibleEdge(const Element& element);
  // Measures (and with shouldLayout places) every line; the height given is not used.
  platform::Size sizeOfContentsWithSize(platform::Size size, bool shouldLayout) const;
  // Measures (and places) one line below the lines measured so far; the new size so far.
  platform::Size updatedSizeOfLine(VELMultiLineViewLine& line, const std::vector<Element>& elements,
                                   bool shouldLayout, const platform::EdgeInsets& insets,
                                   platform::Size calculatedSize) const;

 private:
  platform::Size measuredSizeOfView(platform::View& view, float maxWidth) const;
  void colorize(platform::View& view) const;

  std::vector<Entry> lines_;
  platform::EdgeInsets edgeInsets_{kDefaultEdgeInset, kDefaultEdgeInset, kDefaultEdgeInset,
                                   kDefaultEdgeInset};
  bool debugColorizeSubviews_ = false;
  bool ignoreFlexibility_ = false;
  bool shouldLayoutForRTL_ = false;
};
