/*
 * Builds each small control on its own, lays it out and compares sizes and frames with numbers
 * worked out by hand. Each test creates its UI environment before the first view and keeps it
 * until the end. Frames are read only after a forced layout or straight after construction, where
 * the control sizes its parts at once. Where a size depends on the font, the expected value is
 * measured from the control's own label or text view instead of being written down.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/CheckboxView.h"
#include "App/Classes/UI/FakeListRowButton.h"
#include "App/Classes/UI/FixedFooterTableView.h"
#include "App/Classes/UI/InsetLabel.h"
#include "App/Classes/UI/OrderedListItemView.h"
#include "platform/ui/TableView.h"
#include "tests/fixtures/UiTestEnvironment.h"

using platform::Rect;
using platform::Size;
using platform::View;

namespace {

TEST(CheckboxButtonTest, ShowsTheImageOfItsStateAndMeasuresAsTheImage) {
  kbtest::UiTestEnvironment ui;
  const auto box = View::make<CheckboxButton>();
  EXPECT_FALSE(box->checked());
  // Kept for comparison: checking the box must change the image, and unchecking it must bring this
  // one back.
  const auto unchecked = box->imageForState(platform::ControlStateNormal);
  ASSERT_NE(unchecked, nullptr);
  box->toggle();
  EXPECT_TRUE(box->checked());
  EXPECT_NE(box->imageForState(platform::ControlStateNormal), unchecked);
  box->setChecked(false);
  EXPECT_EQ(box->imageForState(platform::ControlStateNormal), unchecked);
  // The offer is wider and lower than the result, so neither side of it may have an influence.
  EXPECT_EQ(box->sizeThatFits({500, 3}), (Size{30, 30}));

  // A screen wires the box's own taps to its toggle action.
  box->addTarget(box, "toggle:", platform::ControlEventTouchUpInside);
  // The box was left unchecked above, so exactly one toggle has to end at checked.
  box->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  EXPECT_TRUE(box->checked());
}

TEST(CheckboxViewTest, TextTakesTheWidthBesideTheBox) {
  kbtest::UiTestEnvironment ui;
  const auto view = View::make<CheckboxView>({0, 0, 300, 50});
  ASSERT_EQ(view->checkbox()->frame().size, (Size{30, 30}));
  EXPECT_FALSE(view->textView()->isEditable());
  EXPECT_FALSE(view->textView()->isScrollEnabled());

  // A long run of letters has to wrap beside the box. That makes the text the taller part, so the
  // height check below can't be met by the box's own 30.
  view->textView()->setText(std::string(100, 'a'));
  const Size fitted = view->sizeThatFits({300, 1000});
  EXPECT_EQ(fitted.width, 300);
  // The text is measured at what the box leaves of the offer: 300 - 30 = 270.
  EXPECT_EQ(fitted.height, view->textView()->sizeThatFits({270, 1000}).height);
  EXPECT_GT(fitted.height, 30);

  view->layoutIfNeeded();
  // The box is centred in the height of 50: (50 - 30) / 2 = 10. The text begins where the box
  // ends, at 30.
  EXPECT_EQ(view->checkbox()->frame(), (Rect{0, 10, 30, 30}));
  EXPECT_EQ(view->textView()->frame().origin.x, 30);
  EXPECT_LE(view->textView()->frame().size.width, 270);
}

TEST(CheckboxViewTest, TakesTheTouchesOfItsBoxAndItsText) {
  kbtest::UiTestEnvironment ui;
  const auto view = View::make<CheckboxView>({0, 0, 300, 50});
  view->textView()->setText("Show password");
  view->layoutIfNeeded();
  // The points below are worked out from this frame, so the test stops here if the box lies
  // elsewhere.
  ASSERT_EQ(view->checkbox()->frame(), (Rect{0, 10, 30, 30}));
  // The box's middle and its four corners, then the text.
  for (const platform::Point point :
       {platform::Point{15, 25}, platform::Point{0, 10}, platform::Point{29.5f, 10},
        platform::Point{0, 39.5f}, platform::Point{29.5f, 39.5f}, view->textView()->center()}) {
    // The hit has to be the whole view, not the box or the text view, so that a touch on either
    // part reaches the same handler. The far corners are taken half a point inside the edges at x
    // 30 and y 40.
    EXPECT_EQ(view->hitTest(point), view) << point.x << ", " << point.y;
  }
}

TEST(FakeListRowButtonTest, LabelEndsBeforeTheIndicatorOrAtTheEdge) {
  kbtest::UiTestEnvironment ui;
  const auto plain = View::make<FakeListRowButton>({0, 0, 320, 44}, false);
  plain->layoutIfNeeded();
  EXPECT_EQ(plain->disclosureIndicator(), nullptr);
  // Without an indicator the label runs from its margin of 8 to the right edge: 320 - 8 = 312.
  EXPECT_EQ(plain->label()->frame(), (Rect{8, 0, 312, 44}));
  EXPECT_TRUE(plain->showsTouchWhenHighlighted());
  EXPECT_EQ(plain->label()->font(), AppSystemTextFont());

  const auto arrowed = View::make<FakeListRowButton>({0, 0, 320, 44}, true);
  arrowed->layoutIfNeeded();
  ASSERT_NE(arrowed->disclosureIndicator(), nullptr);
  const Rect arrow = arrowed->disclosureIndicator()->frame();
  EXPECT_EQ(arrow.size.width, 10);
  // The arrow keeps a margin of 8 at the right: 320 - 8 - 10 = 302. The label ends another 8
  // before it: 8 + 286 = 294.
  EXPECT_EQ(arrow.origin.x, 302);
  EXPECT_EQ(arrowed->label()->frame(), (Rect{8, 0, 286, 44}));
}

TEST(OrderedListItemViewTest, NumberBesideTheTextMeasuredAtTheFullWidth) {
  kbtest::UiTestEnvironment ui;
  const auto item = View::make<OrderedListItemView>({}, 2u, "Open the settings.");
  EXPECT_EQ(item->numberLabel()->text(), "2");
  EXPECT_EQ(item->numberLabel()->textColor(), AppAccentColor());
  EXPECT_EQ(item->textView()->font().pointSize(), 16);
  // Read from the label because it depends on the font. The number already has its size here,
  // before any layout.
  const float numberWidth = item->numberLabel()->frame().size.width;

  // Less room than the number and its margin: the offer comes back as it is.
  EXPECT_EQ(item->sizeThatFits({numberWidth + 7, 99}), (Size{numberWidth + 7, 99}));

  const Size fitted = item->sizeThatFits({300, 1000});
  EXPECT_EQ(fitted.width, 300);
  // The margin of 8 and the number come off the offered 300, which leaves 292 - numberWidth for
  // the text. The taller of the two parts sets the height.
  EXPECT_EQ(fitted.height,
            std::max(item->numberLabel()->frame().size.height,
                     item->textView()->sizeThatFits({292 - numberWidth, 1000}).height));

  item->setFrame({0, 0, 300, fitted.height});
  item->layoutIfNeeded();
  // Margin, number and text follow each other without a further gap, and the text takes all that
  // is left up to the right edge.
  EXPECT_EQ(item->numberLabel()->frame().origin.x, 8);
  EXPECT_EQ(item->textView()->frame().minX(), item->numberLabel()->frame().maxX());
  EXPECT_EQ(item->textView()->frame().maxX(), 300);
}

TEST(OrderedListItemViewTest, TextIsLargerOnATablet) {
  // The environment has to be made with the tablet profile before the view, which picks its font
  // size as it is built: 17 here against 16 in the test above.
  kbtest::UiTestEnvironment ui(platform::PlatformProfile::pad());
  const auto item = View::make<OrderedListItemView>({}, 1u, "Step");
  EXPECT_EQ(item->textView()->font().pointSize(), 17);
}

// A footer 44 high at any width, whatever it is asked.
class FixedHeightFooter : public View {
 public:
  // Half the offered width shows whether the container respects the footer's own width and where
  // it puts a footer narrower than itself.
  Size sizeThatFits(Size size) const override { return {size.width / 2, 44}; }
};

TEST(FixedFooterTableViewTest, TableStopsWhereTheFooterBegins) {
  kbtest::UiTestEnvironment ui;
  const auto table =
      View::make<platform::TableView>({0, 0, 320, 400}, platform::TableViewStyle::Plain);
  const auto footer = View::make<FixedHeightFooter>();
  const auto view = View::make<FixedFooterTableView>({}, table, footer);
  // Given an empty frame, the container takes over the table's.
  EXPECT_EQ(view->frame(), (Rect{0, 0, 320, 400}));
  ASSERT_EQ(view->subviews().size(), 2u);
  // Last among the subviews means drawn above the table.
  EXPECT_EQ(view->subviews().back(), footer);

  view->setNeedsLayout();
  view->layoutIfNeeded();
  // The footer's height comes off the table: 400 - 44 = 356. The footer is 320 / 2 = 160 wide and
  // centred, so it starts at (320 - 160) / 2 = 80.
  EXPECT_EQ(table->frame(), (Rect{0, 0, 320, 356}));
  EXPECT_EQ(footer->frame(), (Rect{80, 356, 160, 44}));
}

TEST(InsetLabelTest, MeasuresWithoutTheInsets) {
  kbtest::UiTestEnvironment ui;
  const auto plain = View::make<platform::Label>();
  const auto inset = View::make<InsetLabel>();
  plain->setText("Label");
  inset->setText("Label");
  // Four different values, so that sides mixed up on the way in or out would show.
  inset->setEdgeInsets({2, 4, 6, 8});
  EXPECT_EQ(inset->edgeInsets(), (platform::EdgeInsets{2, 4, 6, 8}));
  // A caller that wants room for the insets has to add them to this size itself.
  EXPECT_EQ(inset->sizeThatFits({200, 100}), plain->sizeThatFits({200, 100}));
}

}  // namespace
