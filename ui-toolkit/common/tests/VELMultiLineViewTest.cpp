/*
 * Lays out lines of views and metrics and checks the frames and measured sizes that result. Most
 * tests hand setLines a list whose entries are either a whole line of elements or a single view or
 * metric, then lay the view out or measure it. The expected numbers include an edge inset of 20
 * points on each side. Helper views with fixed answers keep font and content measuring out of the
 * arithmetic where it does not matter.
 */
#include "ui-toolkit/common/VELMultiLineView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "ui-toolkit/common/tests/VELTestSupport.h"

using namespace platform;

namespace {

using Metric = VELMultiLineViewMetric;
using Element = VELMultiLineView::Element;
using Entry = VELMultiLineView::Entry;

// Measures at a fixed size whatever it is offered.
class FixedSizeView : public View {
 public:
  explicit FixedSizeView(Size size) : size_(size) {}
  Size sizeThatFits(Size /*size*/) const override { return size_; }

 private:
  Size size_;
};

// Answers no width but a height of 10, so the frame shows both that this override was asked and
// that the missing width did not hide the button.
class ZeroWidthButton : public Button, public VELMultiLineButtonImplementsSizeThatFits {
 public:
  Size sizeThatFits(Size /*size*/) const override { return {0, 10}; }
};

class ThreeRows : public TableViewDataSource {
 public:
  std::int32_t numberOfRowsInSection(TableView& /*table*/, std::int32_t /*section*/) override {
    return 3;
  }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& /*table*/,
                                                       IndexPath /*indexPath*/) override {
    return View::make<TableViewCell>({}, TableViewCellStyle::Default, "row");
  }
};

std::shared_ptr<View> fixed(float width, float height = 20) {
  return View::make<FixedSizeView>({}, Size{width, height});
}

// The lines must be set before layoutIfNeeded, which assigns the frames synchronously. Some
// callers drop the returned view and read the frames from the subviews they still hold themselves.
std::shared_ptr<VELMultiLineView> laidOut(std::vector<Entry> lines, float width) {
  auto view = View::make<VELMultiLineView>({0, 0, width, 300});
  view->setLines(std::move(lines));
  view->layoutIfNeeded();
  return view;
}

class VELMultiLineViewTest : public testing::Test {
 protected:
  veltest::UiFixture ui;
};

TEST_F(VELMultiLineViewTest, FlexibleMetricsShareTheFreeWidth) {
  struct Case {
    const char* what;
    float width;  // of the view; the edge insets take 40
    std::vector<float> viewWidths;
    std::vector<int> layout;  // >= 0: the view of that index; else a metric (see below)
    std::vector<Rect> expectedFrames;
  };
  // The codes are negative so that they cannot be mistaken for a view index, and kSpace100 is
  // served by the default branch below.
  constexpr int kFlexible = -1, kEdges = -2, kMinimum120 = -3, kSpace100 = -4;
  const auto metricFor = [](int code) {
    switch (code) {
      case kFlexible:
        return Metric::metricWithFlexibleSpace();
      case kEdges:
        return Metric::metricWithFlexibleEdges();
      case kMinimum120:
        return Metric::metricWithMinimumDimension(120);
      default:
        return Metric::metricWithSpace(100);
    }
  };
  // Free width is the view's width less 40 and less the views. In the first case 340 - 40 - 180
  // leaves 120, so the second view starts at 20 + 100 + 120 = 240. With rounding, the first view
  // starts at 20 + 34 = 54 and the second at 54 + 50 + 33 = 137. Flexible edges widen the view
  // itself from 50 to 200. A reserved minimum of 120 cuts the first view from 150 to 80, and after
  // a space of 100 just 100 of the 120 remain.
  const std::vector<Case> cases{
      {"one space takes all",
       340,
       {100, 80},
       {0, kFlexible, 1},
       {{20, 20, 100, 20}, {240, 20, 80, 20}}},
      // 100 points over three spaces: 33 each and the rounding point to the first.
      {"shares and rounding",
       240,
       {50, 50},
       {kFlexible, 0, kFlexible, 1, kFlexible},
       {{54, 20, 50, 20}, {137, 20, 50, 20}}},
      {"stretched edges", 240, {50}, {kEdges, 0, kEdges}, {{20, 20, 200, 20}}},
      {"minimum width", 240, {50}, {kMinimum120, 0}, {{20, 20, 120, 20}}},
      // The minimum of a later view is reserved from the first one's width.
      {"minimum reserved",
       240,
       {150, 50},
       {0, kMinimum120, 1},
       {{20, 20, 80, 20}, {100, 20, 120, 20}}},
      {"minimum capped by what remains",
       240,
       {50},
       {kSpace100, kMinimum120, 0},
       {{120, 20, 100, 20}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::shared_ptr<View>> views;
    for (const float width : c.viewWidths) views.push_back(fixed(width));
    std::vector<Element> line;
    for (const int code : c.layout) {
      if (code >= 0) {
        // Views and metrics go into the same list in reading order, because a metric acts on its
        // neighbours by position.
        line.emplace_back(views[static_cast<std::size_t>(code)]);
      } else {
        line.emplace_back(metricFor(code));
      }
    }
    const auto view = laidOut({line}, c.width);
    // Each case needs one expected frame per view, in the same order, since both lists are read
    // with one index.
    for (std::size_t i = 0; i < views.size(); ++i) {
      EXPECT_EQ(views[i]->frame(), c.expectedFrames[i]) << "view " << i;
    }
  }
}

TEST_F(VELMultiLineViewTest, LineStateDecidesOnASecondPass) {
  struct Case {
    float maxWidth, width;
    std::int32_t spacings;
    bool second;
    float share, rounding;
  };
  // The first line is full, so it has nothing to hand out. The second shares 200 - 100 = 100 over
  // three spaces, 33 each with 1 left over. The third has 150 free but no space to take it, so the
  // share must stay 0 without a division by zero.
  for (const auto& c : std::vector<Case>{
           {200, 200, 1, false, 0, 0}, {200, 100, 3, true, 33, 1}, {200, 50, 0, false, 0, 0}}) {
    VELMultiLineViewLine line(c.maxWidth);
    line.width = c.width;
    line.numberOfFlexibleSpacings = c.spacings;
    // This call has to come before the two checks below, because it is what fills in the share and
    // the rounding error from the width and count set above.
    EXPECT_EQ(line.needsSecondPass(), c.second) << c.width << " over " << c.spacings;
    EXPECT_EQ(line.widthForFlexibleSpace, c.share);
    EXPECT_EQ(line.roundingError, c.rounding);
  }
}

TEST_F(VELMultiLineViewTest, MeasuringCanIgnoreFlexibility) {
  auto view = View::make<VELMultiLineView>();
  view->setLines(
      {std::vector<Element>{fixed(100), Metric::metricWithFlexibleSpace(), fixed(80, 30)}});
  // With a flexible space the line claims the whole offered width of 340. The height is the
  // tallest view, 30, plus 40 for the edges.
  EXPECT_EQ(view->sizeThatFits({340, 0}), Size(340, 70));
  view->setIgnoreFlexibilityInSizeThatFits(true);
  // Ignoring the flexible space leaves the views' own widths, 100 + 80 + 40 = 220.
  EXPECT_EQ(view->sizeThatFits({340, 0}), Size(220, 70));
}

TEST_F(VELMultiLineViewTest, MetricsBetweenLinesAddSpaceAndMinimumHeight) {
  const auto first = fixed(50);
  const auto second = fixed(50);
  const std::vector<Entry> lines{first, Metric::metricWithSpace(10),
                                 Metric::metricWithMinimumDimension(44), second,
                                 Metric::metricWithFlexibleSpace()};
  const auto view = laidOut(lines, 240);
  EXPECT_EQ(first->frame(), Rect(20, 20, 50, 20));
  // The second line starts after the inset, the first line's height and the space: 20 + 20 + 10 =
  // 50. The minimum of 44 enlarges the line and not the view, which keeps its height of 20.
  EXPECT_EQ(second->frame(), Rect(20, 50, 50, 20));
  // The measured height shows the minimum, 20 + 10 + 44 + 40 = 114, while the trailing flexible
  // space adds nothing.
  EXPECT_EQ(view->sizeThatFits({240, 0}), Size(90, 20 + 10 + 44 + 40));
}

TEST_F(VELMultiLineViewTest, ZeroWidthLabelsHideButButtonsStay) {
  auto empty = View::make<Label>();
  auto button = View::make<ZeroWidthButton>();
  laidOut({std::vector<Element>{empty, button}}, 240);
  // Hiding depends on the kind of view as well as on the width: both elements measure zero wide,
  // but just the label disappears.
  EXPECT_TRUE(empty->isHidden());
  EXPECT_FALSE(button->isHidden());
  EXPECT_EQ(button->frame(), Rect(20, 20, 0, 10));
}

TEST_F(VELMultiLineViewTest, ImageViewsSitOnTheLabelsBaseline) {
  auto label = View::make<Label>();
  label->setFont(Font::systemFont(20));
  label->setText("Hi");
  const auto bitmap = GraphicsContext::createBitmap({10, 10}, false, 2);
  auto image = View::make<ImageView>();
  image->setImage(bitmap->makeImage());
  laidOut({std::vector<Element>{label, Metric::metricWithSpace(5), image}}, 240);
  // The baseline is found from the label's bottom by adding the font's descender. The 10 point
  // image must end on that line, so its top is the baseline less 10.
  const float baseline = label->frame().maxY() + label->font().metrics().descender;
  EXPECT_EQ(label->frame().origin.y, 20);
  EXPECT_EQ(image->frame(), Rect(label->frame().maxX() + 5, baseline - 10, 10, 10));
}

TEST_F(VELMultiLineViewTest, TablesMeasureByTheirRowsAtTheRemainingWidth) {
  const auto rows = std::make_shared<ThreeRows>();
  auto table = View::make<TableView>({5, 5, 10, 10});
  table->setDataSource(rows);
  auto view = View::make<VELMultiLineView>();
  view->setLines({std::vector<Element>{fixed(50), table}});
  // The table is offered 240 - 40 - 50 = 150 points and takes all of them, so the measured width
  // is the full 240. Its height is that of three default rows.
  EXPECT_EQ(view->sizeThatFits({240, 0}), Size(240, 3 * TableView::kDefaultRowHeight + 40));
  // Measuring must leave the table's frame as it was; the new frame is assigned by the layout pass
  // alone.
  EXPECT_EQ(table->frame(), Rect(5, 5, 10, 10));
  view->setFrame({0, 0, 240, 300});
  view->layoutIfNeeded();
  EXPECT_EQ(table->frame(), Rect(70, 20, 150, 3 * TableView::kDefaultRowHeight));
}

TEST_F(VELMultiLineViewTest, LabelsAreCutToTheirLineCount) {
  auto label = View::make<Label>();
  label->setFont(Font::systemFont(10));
  label->setText("one two three four five six");
  label->setNumberOfLines(2);
  // Two lines of the 10 point font come to 24 points. A line count of 0 lifts the limit, so the
  // same text at the same width grows taller.
  EXPECT_EQ(VELMultiLineView::sizeOfLabel(*label, 40).height, 24);
  label->setNumberOfLines(0);
  EXPECT_GT(VELMultiLineView::sizeOfLabel(*label, 40).height, 24);
}

TEST_F(VELMultiLineViewTest, HighlightingReachesOnlyLabelsInLineArrays) {
  auto inLine = View::make<Label>();
  auto alone = View::make<Label>();
  auto view = View::make<VELMultiLineView>();
  // One label sits inside a line array and the other is an entry by itself, which is the
  // difference the highlighting depends on.
  view->setLines({std::vector<Element>{inLine}, alone});
  view->setHighlighted(true);
  EXPECT_TRUE(inLine->isHighlighted());
  EXPECT_FALSE(alone->isHighlighted());
}

TEST_F(VELMultiLineViewTest, MetricsDescribeThemselves) {
  // The text holds the metric's kind as a number and its value with six decimals, so renumbering
  // the kinds would change it.
  EXPECT_EQ(Metric::metricWithSpace(10).description(),
            "{<VELMultiLineViewMetric> {metric:2}, {value:10.000000}}");
  EXPECT_EQ(Metric::metricWithVerticalAlignment(Metric::kVerticalAlignmentBaseline).value(), 1);
  EXPECT_TRUE(VELMultiLineView::isElementFlexibleEdge(Metric::metricWithFlexibleEdges()));
  EXPECT_FALSE(VELMultiLineView::isElementFlexibleEdge(Metric::metricWithFlexibleSpace()));
}

}  // namespace
