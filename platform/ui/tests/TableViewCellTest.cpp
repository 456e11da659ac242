/*
 * Checks a table cell on its own, without a table: where its parts are laid out per style, which
 * background shows for a selection, and when state transitions are reported. The fixture installs
 * a manual clock and a fake text engine with fixed character widths, so frames can be worked out
 * by hand and animations end when the run loop is run far enough. Most checks set properties on a
 * fresh cell, lay it out where frames matter, and then read frames, subview order or alpha.
 */
#include "platform/ui/TableViewCell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/text/FakeTextEngine.h"
#include "platform/text/TextEngine.h"

namespace platform {
namespace {

using uitest::blankImage;

// Logs both transition callbacks in one list, so their order and the state number passed to each
// can be checked together.
class TransitionCell : public TableViewCell {
 public:
  using TableViewCell::TableViewCell;
  void willTransitionToState(std::uint32_t state) override {
    log.push_back("will " + std::to_string(state));
  }
  void didTransitionToState(std::uint32_t state) override {
    log.push_back("did " + std::to_string(state));
  }
  std::vector<std::string> log;
};

class TableViewCellTest : public ::testing::Test {
 protected:
  // The 320 × 44 frame is the basis of the expected rectangles below; style and reuse identifier
  // are passed on to the cell's constructor.
  std::shared_ptr<TransitionCell> make(TableViewCellStyle style) {
    return View::make<TransitionCell>({0, 0, 320, 44}, style, "id");
  }

  ScopedManualClock clock;
  ScopedTextEngine engine{std::make_shared<FakeTextEngine>()};
};

// One row of the layout table. The content rectangle is in the cell's coordinates, the others in
// the content view's. The detail rectangle is compared only if the style has a detail label, the
// image rectangle only if an image was set.
struct LayoutCase {
  const char* name;
  TableViewCellStyle style;
  std::function<void(TableViewCell&)> setUp;
  Rect content;
  Rect text;
  Rect detail;
  Rect image;
};

// Fake metrics: bold 17 is 10.2 per character and 20.4 (21) a line; regular 17 is 8.5 per
// character; regular 14 is 16.8 (17) a line.
TEST_F(TableViewCellTest, DefaultLayoutPerStyle) {
  // The default style has no detail label, hence the null test. "Name" is 40.8 wide, rounded up to
  // 41, and "Value" is 42.5, rounded up to 43.
  const auto labels = [](TableViewCell& cell) {
    cell.textLabel()->setText("Name");
    if (cell.detailTextLabel()) cell.detailTextLabel()->setText("Value");
  };
  // Content keeps 10 points free at each side, so a plain label is 320 - 20 = 300 wide. In the
  // value style the detail starts at 310 - 43 = 267 and the label ends 10 points before it, giving
  // 247.
  const std::vector<LayoutCase> cases = {
      {"default", TableViewCellStyle::Default, labels, {0, 0, 320, 44}, {10, 0, 300, 44}, {}, {}},
      {"default with an image",
       TableViewCellStyle::Default,
       [&](TableViewCell& cell) {
         labels(cell);
         // The image is centred in height, (44 - 24) / 2 = 10. The label starts 10 points after
         // it, at 44, and runs to 310, so it is 266 wide.
         cell.imageView()->setImage(blankImage({24, 24}));
       },
       {0, 0, 320, 44},
       {44, 0, 266, 44},
       {},
       {10, 10, 24, 24}},
      {"value 1: detail at its width on the right",
       TableViewCellStyle::Value1,
       labels,
       {0, 0, 320, 44},
       {10, 0, 247, 44},
       {267, 0, 43, 44},
       {}},
      {"value 1: a detail too long is cut, the label keeps its width",
       TableViewCellStyle::Value1,
       [](TableViewCell& cell) {
         cell.textLabel()->setText("Name");
         // Forty characters need 340 points, more than there is. The label keeps its 41, the
         // detail starts at 10 + 41 + 10 = 61 and is cut to 310 - 61 = 249.
         cell.detailTextLabel()->setText(std::string(40, 'W'));
       },
       {0, 0, 320, 44},
       {10, 0, 41, 44},
       {61, 0, 249, 44},
       {}},
      {"subtitle: the two lines centred",
       TableViewCellStyle::Subtitle,
       labels,
       {0, 0, 320, 44},
       {10, 3, 300, 21},
       {10, 24, 300, 17},
       {}},
      {"disclosure indicator",
       TableViewCellStyle::Default,
       [&](TableViewCell& cell) {
         labels(cell);
         // The indicator takes 18 points from the content view, and the label shrinks with it: 302
         // - 20 = 282.
         cell.setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
       },
       {0, 0, 302, 44},
       {10, 0, 282, 44},
       {},
       {}},
      {"detail disclosure button",
       TableViewCellStyle::Default,
       [&](TableViewCell& cell) {
         labels(cell);
         cell.setAccessoryType(TableViewCellAccessoryType::DetailDisclosureButton);
       },
       {0, 0, 270, 44},
       {10, 0, 250, 44},
       {},
       {}},
      {"accessory view wins over the type",
       TableViewCellStyle::Default,
       [&](TableViewCell& cell) {
         labels(cell);
         cell.setAccessoryType(TableViewCellAccessoryType::DetailDisclosureButton);
         // The view takes its own 30 points plus 10 at each side, so the content is 320 - 50 = 270
         // wide.
         cell.setAccessoryView(View::make({0, 0, 30, 20}));
       },
       {0, 0, 270, 44},
       {10, 0, 250, 44},
       {},
       {}},
      {"editing: edit control left, accessory hidden",
       TableViewCellStyle::Default,
       [&](TableViewCell& cell) {
         labels(cell);
         cell.setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
         // The content moves right by 38 and still reaches the right edge at 320, so the indicator
         // set above takes no room while editing.
         cell.setEditing(true);
       },
       {38, 0, 282, 44},
       {10, 0, 262, 44},
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cell = make(c.style);
    c.setUp(*cell);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->contentView()->frame(), c.content);
    EXPECT_EQ(cell->textLabel()->frame(), c.text);
    // The detail label must be absent in the default style and present in the others, so a missing
    // one cannot just skip the check below.
    EXPECT_EQ(cell->detailTextLabel() != nullptr, c.style != TableViewCellStyle::Default);
    if (cell->detailTextLabel()) {
      EXPECT_EQ(cell->detailTextLabel()->frame(), c.detail);
    }
    if (cell->imageView()->image()) {
      EXPECT_EQ(cell->imageView()->frame(), c.image);
    }
  }
  // The accessory view keeps its size, stands 10 points from the right edge and is centred in
  // height: x 320 - 30 - 10 = 280, y (44 - 20) / 2 = 12.
  auto custom = make(TableViewCellStyle::Default);
  custom->setAccessoryView(View::make({0, 0, 30, 20}));
  custom->layoutIfNeeded();
  EXPECT_EQ(custom->accessoryView()->frame(), (Rect{280, 12, 30, 20}));
}

TEST_F(TableViewCellTest, SelectionShowsTheSelectedBackgroundUnlessTheStyleIsNone) {
  // The subtitle style is used because the highlight of the detail label is checked too.
  auto cell = make(TableViewCellStyle::Subtitle);
  // Finds the selection by looks instead of by accessor: a visible subview other than the content
  // view that fills the cell and is not white.
  const auto shownBackgrounds = [&] {
    std::vector<std::shared_ptr<View>> shown;
    for (const auto& subview : cell->subviews()) {
      if (subview != cell->contentView() && subview->frame() == cell->bounds() &&
          subview->alpha() > 0 && subview->backgroundColor() != Color::white(1)) {
        shown.push_back(subview);
      }
    }
    return shown;
  };
  const auto selectedBackgroundShows = [&] { return !shownBackgrounds().empty(); };
  EXPECT_FALSE(selectedBackgroundShows());
  cell->setHighlighted(true);
  EXPECT_TRUE(selectedBackgroundShows());
  EXPECT_TRUE(cell->textLabel()->isHighlighted());
  EXPECT_TRUE(cell->detailTextLabel()->isHighlighted());
  // The style changes while the cell is highlighted, so the colour must be swapped on the spot and
  // not at the next highlight.
  cell->setSelectionStyle(TableViewCellSelectionStyle::Gray);
  ASSERT_EQ(shownBackgrounds().size(), 1u) << "the style's colour replaces the old one";
  EXPECT_EQ(shownBackgrounds().front()->backgroundColor(), Color::white(0.85f));
  cell->setHighlighted(false);
  EXPECT_FALSE(selectedBackgroundShows());

  auto own = View::make();
  cell->setSelectedBackgroundView(own);
  // Animated, yet the view's own alpha reads 1 at once, because it holds the end value while the
  // animation runs.
  cell->setSelected(true, true);
  EXPECT_EQ(own->superview(), cell);
  EXPECT_FLOAT_EQ(own->alpha(), 1);

  // Reuse has to clear the selection and its looks, or the next row shown by this cell would seem
  // selected.
  cell->prepareForReuse();
  EXPECT_FALSE(cell->isSelected());
  EXPECT_FLOAT_EQ(own->alpha(), 0);
  EXPECT_FALSE(cell->textLabel()->isHighlighted());

  cell->setSelectionStyle(TableViewCellSelectionStyle::None);
  cell->setSelected(true);
  EXPECT_TRUE(cell->isSelected()) << "the row is selected, it just doesn't show";
  EXPECT_FLOAT_EQ(own->alpha(), 0);
  EXPECT_FALSE(cell->textLabel()->isHighlighted());
}

// A subclass may move its background view into the content view; the selection still shows
// behind the content, never over it.
TEST_F(TableViewCellTest, TheSelectedBackgroundLiesBehindTheContent) {
  struct Case {
    const char* name;
    std::function<void(TableViewCell&)> placeBackground;
  };
  // The third case has the background inside the content view, so the cell cannot place the
  // selection just by putting it above its background view.
  const Case cases[] = {
      {"no background", [](TableViewCell&) {}},
      {"own background", [](TableViewCell& cell) { cell.setBackgroundView(View::make()); }},
      {"background inside the content",
       [](TableViewCell& cell) {
         auto background = View::make();
         cell.setBackgroundView(background);
         cell.contentView()->insertSubview(background, 0);
       }},
  };
  for (const auto& c : cases) {
    for (const bool own : {false, true}) {
      auto cell = make(TableViewCellStyle::Default);
      c.placeBackground(*cell);
      if (own) cell->setSelectedBackgroundView(View::make());
      cell->setHighlighted(true);
      cell->layoutIfNeeded();
      const auto& subviews = cell->subviews();
      // Subviews are painted from first to last, so a smaller index lies further behind.
      const auto indexOf = [&](const View* view) {
        return std::find_if(subviews.begin(), subviews.end(),
                            [&](const auto& subview) { return subview.get() == view; }) -
               subviews.begin();
      };
      // A selected background set by the caller is found by identity, the built-in one by its
      // default blue. Content and background views are left out, since either may fill the cell as
      // well.
      const auto shown = std::find_if(subviews.begin(), subviews.end(), [&](const auto& subview) {
        return subview != cell->contentView() && subview != cell->backgroundView() &&
               subview->frame() == cell->bounds() && subview->alpha() > 0 &&
               (own ? subview == cell->selectedBackgroundView()
                    : subview->backgroundColor() == Color::rgba(0.0f, 0.48f, 1.0f));
      });
      // Must hold before the position is used: an end iterator would give a meaningless index.
      ASSERT_NE(shown, subviews.end()) << c.name << (own ? ", own selection" : "");
      EXPECT_LT(shown - subviews.begin(), indexOf(cell->contentView().get()))
          << c.name << (own ? ", own selection" : "");
      // Comparing with the background makes sense only while both are subviews of the cell; in the
      // third case it sits in the content view.
      if (cell->backgroundView() && cell->backgroundView()->superview() == cell) {
        EXPECT_GT(shown - subviews.begin(), indexOf(cell->backgroundView().get())) << c.name;
      }
    }
  }
}

TEST_F(TableViewCellTest, AnimatedStateChangesReportTheirEnd) {
  auto cell = make(TableViewCellStyle::Default);
  // With animation the first callback comes at once and the second waits for the end of the
  // transition.
  cell->setEditing(true, true);
  EXPECT_EQ(cell->log, (std::vector<std::string>{"will 1"}));
  // Runs a little past the transition so that its end surely falls within the time.
  RunLoop::main().runFor(TableViewCell::kTransitionDuration + 0.05);
  EXPECT_EQ(cell->log, (std::vector<std::string>{"will 1", "did 1"}));

  cell->setEditing(false);
  EXPECT_EQ(cell->log.back(), "did 0") << "without animation both come at once";
  // Four entries show that the second change also sent its "will" and not just the "did" at the
  // end.
  EXPECT_EQ(cell->log.size(), 4u);
}

}  // namespace
}  // namespace platform
