/*
 * Tests the drawing, caching and installing of background images for rows of grouped tables. A
 * row's position, highlight and divider select an image, which is drawn on first use and kept
 * under a key made from those flags; changing a drawing setting empties that cache.
 * willDisplayCell works out the position from the table, puts image views behind the cell and tags
 * them, so that a later call for the same position can leave them alone. The drawing tests read
 * single pixels of the images.
 */
#include "loom/LMGroupedCellBackground.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "loom/LMCellFactory.h"
#include "loom/LMGroupedCellAppearance.h"
#include "loom/LMTableViewModel.h"
#include "loom/LMTitleCellObject.h"
#include "loom/tests/LoomTestSupport.h"
#include "platform/ui/TableView.h"

namespace {

using platform::Image;
using platform::IndexPath;

// At the phone's @2x: pixel coordinates are twice the points.
Image::Pixel at(const Image& image, float x, float y) {
  // The cast drops fractions, and half points matter: y = 43.5 becomes pixel 87, the last row of
  // an image 88 pixels high.
  return image.pixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2));
}

constexpr Image::Pixel kWhite{255, 255, 255, 255};
// A channel of 0.9 gives 0.9 * 255 = 229.5, which rounds to 230.
constexpr Image::Pixel kDivider{230, 230, 230, 255};

class LMGroupedCellBackgroundTest : public ::testing::Test {
 protected:
  // Declared before the background so that a main screen exists when the background is built and
  // draws.
  loomtest::UiFixture ui;
  LMGroupedCellBackground background;
};

TEST_F(LMGroupedCellBackgroundTest, KeysAndTags) {
  EXPECT_EQ(background.cacheKeyForFirst(true, false, false, false), 1);
  // The four flags are separate bits: the first alone is 1, and the other three together make 2 +
  // 4 + 8 = 14.
  EXPECT_EQ(background.cacheKeyForFirst(false, true, true, true), 14);
  // Tags start from 4, add 2 for a first row and 1 for a last row, and add 8 when there is no
  // divider. A lone row without divider is therefore 4 + 2 + 1 + 8 = 15.
  EXPECT_EQ(background.backgroundTagForFirst(false, false, true), 4);
  EXPECT_EQ(background.backgroundTagForFirst(true, false, true), 6);
  EXPECT_EQ(background.backgroundTagForFirst(false, true, true), 5);
  EXPECT_EQ(background.backgroundTagForFirst(true, true, false), 15);
}

TEST_F(LMGroupedCellBackgroundTest, DrawsPanelsByPosition) {
  // Without a shadow the panel reaches the image's edges, so corners and sides can be read at the
  // outermost pixels.
  background.setShadowWidth(0);
  const auto single = background.imageForFirst(true, true, false);
  const auto middle = background.imageForFirst(false, false, false);
  const auto undivided = background.imageForFirst(false, false, false, false);
  ASSERT_EQ(single->pixelWidth(), 88);
  EXPECT_TRUE(single->isResizable());
  // The image is 44 points square, 88 pixels at @2x, and the caps meet at its middle, 22 points
  // from each side.
  EXPECT_EQ(single->capInsets(), (platform::EdgeInsets{22, 22, 22, 22}));

  EXPECT_EQ(at(*single, 22, 22), kWhite);
  EXPECT_EQ(at(*single, 0, 0).alpha, 0) << "a rounded corner";
  EXPECT_EQ(at(*single, 22, 43), kWhite) << "no divider in a section of one row";
  EXPECT_EQ(at(*middle, 1, 0), kWhite) << "straight sides run to the edge";
  EXPECT_EQ(at(*middle, 22, 0), kWhite);
  // Points 43 and 43.5 are pixel rows 86 and 87, so the divider is one point thick and fills both
  // of the last rows.
  EXPECT_EQ(at(*middle, 22, 43), kDivider);
  EXPECT_EQ(at(*middle, 22, 43.5f), kDivider);
  EXPECT_EQ(at(*undivided, 22, 43), kWhite);

  const auto highlighted = background.imageForFirst(false, false, true);
  const auto shade = at(*highlighted, 22, 22);
  // The highlight is checked by range and not by exact colour; strong blue with little red is
  // enough to tell it from the white panel.
  EXPECT_GT(shade.blue, 200);
  EXPECT_LT(shade.red, 60);
  EXPECT_EQ(at(*highlighted, 22, 43.5f), kDivider) << "highlighted rows keep their divider";
}

TEST_F(LMGroupedCellBackgroundTest, ShadowsRunOffTheEndsWhereTheCardGoesOn) {
  const auto single = background.imageForFirst(true, true, false);
  const auto middle = background.imageForFirst(false, false, false);
  // Beside the panel (which starts 4 pt in), in the top row of pixels.
  EXPECT_GT(at(*middle, 2, 0).alpha, 0) << "the shadow runs on";
  EXPECT_EQ(at(*single, 2, 0).alpha, 0) << "the card starts below the top";
  EXPECT_EQ(at(*single, 22, 22), kWhite);
}

TEST_F(LMGroupedCellBackgroundTest, HairlinesSitByTheScreensResolution) {
  EXPECT_EQ(LMGroupedCellBackground::minPixelOffset(), 0.5f);
  auto profile = platform::PlatformProfile::phone();
  profile.scale = 1;
  // The offset is one pixel in points, 1 / scale, and is read from the current main screen at each
  // call: 0.5 at scale 2 and 1 after this replacement.
  platform::Screen::setMain(std::make_shared<platform::Screen>(profile));
  EXPECT_EQ(LMGroupedCellBackground::minPixelOffset(), 1.0f);
}

TEST_F(LMGroupedCellBackgroundTest, OnlyRealChangesEmptyTheCache) {
  background.imageForFirst(true, false, false);
  // Differs from the image above only in its highlight, which is enough for a second key.
  background.imageForFirst(true, false, true);
  EXPECT_EQ(background.cachedImageCount(), 2u);
  // These four calls set the values already in use, so no cached image is out of date and both are
  // kept. Only the change to 3 below makes them stale.
  background.setShadowWidth(4);
  background.setDividerColor(platform::Color::rgba(0.9f, 0.9f, 0.9f, 1));
  background.setBorderRadius(8);
  background.setShadowOffset({0, 2});
  EXPECT_EQ(background.cachedImageCount(), 2u);
  background.setShadowWidth(3);
  EXPECT_EQ(background.cachedImageCount(), 0u);
  // The cache is filled again first; otherwise the colour change would have nothing to empty and
  // the check would prove nothing.
  background.imageForFirst(true, false, false);
  background.setInnerBackgroundColor(platform::Color::white(0.5f));
  EXPECT_EQ(background.cachedImageCount(), 0u);
}

// A cell that asks for no divider.
class Undivided : public platform::TableViewCell, public LMGroupedCellAppearance {
 public:
  using TableViewCell::TableViewCell;
  // The cell's own answer overrules the divider that its position would otherwise get.
  std::optional<bool> drawsCellDivider() const override { return false; }
};

TEST_F(LMGroupedCellBackgroundTest, InstallsBackgroundsByPositionOnce) {
  const auto table = platform::View::make<platform::TableView>({0, 0, 320, 480},
                                                               platform::TableViewStyle::Grouped);
  ui.window->addSubview(table);
  const auto titled = [](const char* title) { return LMTitleCellObject::objectWithTitle(title); };
  const auto model = std::make_shared<LMTableViewModel>(
      LMSectionedArray{"A", titled("a0"), titled("a1"), titled("a2"), "B", titled("b0")},
      LMCellFactory::classDelegate());
  table->setDataSource(model);
  // Layout makes the table load its rows, so that cellForRowAtIndexPath has cells to return below.
  table->layoutIfNeeded();

  // Section A shows a first, a middle and a last row. The single row of section B is both first
  // and last, hence 4 + 2 + 1 = 7.
  const std::vector<std::pair<IndexPath, int>> tags = {{IndexPath::forRow(0, 0), 6},
                                                       {IndexPath::forRow(1, 0), 4},
                                                       {IndexPath::forRow(2, 0), 5},
                                                       {IndexPath::forRow(0, 1), 7}};
  for (const auto& [path, tag] : tags) {
    const auto cell = table->cellForRowAtIndexPath(path);
    background.willDisplayCell(*table, *cell, path);
    ASSERT_NE(cell->backgroundView(), nullptr);
    EXPECT_EQ(cell->backgroundView()->tag(), tag) << path.description();
    EXPECT_NE(cell->selectedBackgroundView(), nullptr);
    // Kept to compare the view itself: an equal tag alone would not show whether the second call
    // had built a new view.
    const auto installed = cell->backgroundView();
    background.willDisplayCell(*table, *cell, path);
    EXPECT_EQ(cell->backgroundView(), installed) << "the same position keeps its views";
  }

  const auto undivided = platform::View::make<Undivided>(
      {0, 0, 320, 44}, platform::TableViewCellStyle::Default, "undivided");
  background.willDisplayCell(*table, *undivided, IndexPath::forRow(1, 0));
  // The path names a middle row, tag 4, and the missing divider adds 8.
  EXPECT_EQ(undivided->backgroundView()->tag(), 12);
  // Comparing pointers shows that the cell uses the cached image and not a second drawing of the
  // same one.
  EXPECT_EQ(std::dynamic_pointer_cast<platform::ImageView>(undivided->backgroundView())->image(),
            background.imageForFirst(false, false, false, false));
}

}  // namespace
