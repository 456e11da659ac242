#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "App/Classes/UI/CenteringView.h"
#include "App/Classes/UI/PaddingView.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"
#include "platform/text/Font.h"
#include "platform/ui/TextView.h"
#include "tests/fixtures/UiTestEnvironment.h"

using platform::Rect;
using platform::Size;
using platform::View;

namespace {

// Answers a fixed size and remembers what it was offered.
class MeasuredView : public View {
 public:
  explicit MeasuredView(Size answer = {41, 17}) : answer_(answer) {}
  Size sizeThatFits(Size size) const override {
    offered = size;
    return answer_;
  }
  // Mutable because sizeThatFits is const. It holds the latest offer only, so a test reads it
  // right after the call it is about.
  mutable Size offered;

 private:
  Size answer_;
};

// Hands the offered width straight back, so the width a helper returns is the width it chose to
// measure at.
class MeasuredTextView : public platform::TextView {
 public:
  Size sizeThatFits(Size size) const override {
    offered = size;
    return {size.width, 30};
  }
  mutable Size offered;
};

TEST(SizeThatFitsWidthTest, MeasuresAtTheWidthWithUnboundedHeight) {
  kbtest::UiTestEnvironment ui;
  const auto view = View::make<MeasuredView>();
  EXPECT_EQ(plx_sizeThatFitsWidth(*view, 250), (Size{41, 17}));
  // The largest float stands for no limit on height, so the content's height is never cut by the
  // offer.
  EXPECT_EQ(view->offered, (Size{250, std::numeric_limits<float>::max()}));
}

TEST(SizeThatFitsWidthTest, TextViewFitsItsOneLineWidthPlusPaddingUpToTheMaximum) {
  kbtest::UiTestEnvironment ui;
  const auto textView = View::make<MeasuredTextView>();
  // 40 regular glyphs of the fake engine at 10.015 points: 200.3 points.
  textView->setFont(platform::Font::systemFont(10.015f));
  textView->setText(std::string(40, 'a'));
  // The line of 200.3 points plus 16 of padding is 216.3, rounded up to 217 so that the last glyph
  // does not wrap. The maximum of 150 in the next check is smaller and wins.
  EXPECT_EQ(plx_sizeThatFitsMaxWidth(*textView, 300).width, 217);
  EXPECT_EQ(plx_sizeThatFitsMaxWidth(*textView, 150).width, 150);

  textView->setText("");
  // Empty text still takes the 16 points of padding, but a maximum below that, 10 in the next
  // check, cuts even the padding.
  EXPECT_EQ(plx_sizeThatFitsMaxWidth(*textView, 300).width, 16);
  EXPECT_EQ(plx_sizeThatFitsMaxWidth(*textView, 10).width, 10);
  EXPECT_EQ(textView->offered.height, std::numeric_limits<float>::max());
}

TEST(CenteringViewTest, SizesToItsFittedViewAndCentresItWithoutRounding) {
  kbtest::UiTestEnvironment ui;
  const auto inner = View::make<MeasuredView>({}, Size{41, 17});
  const auto centering = View::make<CenteringView>({}, inner);
  // With an empty frame passed in, the wrapper takes its child's fitted size.
  EXPECT_EQ(centering->frame(), (Rect{0, 0, 41, 17}));
  ASSERT_EQ(centering->subviews().size(), 1u);

  centering->setFrame({0, 0, 300, 44});
  centering->layoutIfNeeded();
  EXPECT_EQ(inner->center(), (platform::Point{150, 22}));
  // The origin is the centre less half the size: 150 - 20.5 = 129.5 and 22 - 8.5 = 13.5. The half
  // points must survive.
  EXPECT_EQ(inner->frame(), (Rect{129.5f, 13.5f, 41, 17}));
}

TEST(PaddingViewTest, GrowsTheViewByTheInsetsAndMeasuresWithTheFullOfferedSize) {
  kbtest::UiTestEnvironment ui;
  const auto inner = View::make<MeasuredView>({5, 6, 100, 40}, Size{90, 30});
  const platform::EdgeInsets padding{1, 8, 3, 12};
  const auto padded = View::make<PaddingView>({}, inner, padding);
  // The insets are top 1, left 8, bottom 3, right 12. The frame grows outwards around the child: x
  // 5 - 8 = -3, y 6 - 1 = 5, width 100 + 20, height 40 + 4, so the child stays where it was on
  // screen.
  EXPECT_EQ(padded->frame(), (Rect{-3, 5, 120, 44}));

  EXPECT_EQ(padded->sizeThatFits({320, 1000}), (Size{110, 34}));
  // The child is offered the full size, not one reduced by the insets; they are added to its
  // answer afterwards, 90 + 20 and 30 + 4.
  EXPECT_EQ(inner->offered, (Size{320, 1000}));

  padded->setFrame({0, 0, 200, 50});
  padded->layoutIfNeeded();
  // Layout does take the insets off: 200 - 20 = 180 wide and 50 - 4 = 46 high, starting at (8, 1).
  EXPECT_EQ(inner->frame(), (Rect{8, 1, 180, 46}));

  // A null child is allowed and measures as the insets alone.
  const auto empty = View::make<PaddingView>({}, nullptr, padding);
  EXPECT_EQ(empty->sizeThatFits({320, 1000}), (Size{20, 4}));
}

}  // namespace
