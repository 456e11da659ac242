/*
 * Checks where the side view's rows and section header put their subviews, by comparing whole
 * frames in points with numbers worked out by hand. Each test first sets up a UI environment, then
 * builds a cell at a fixed size, fills it, forces a layout pass and reads the frames back. Centred
 * positions that fall on half a point are expected rounded down. Later tests cover mirroring for
 * right-to-left languages and the styling a cell takes from its item and gives up before reuse.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/fixtures/ScopedEnvironmentVariable.h"
#include "tests/fixtures/UiTestEnvironment.h"
#include "ui-toolkit/side-view/VELSideViewAvatarView.h"
#include "ui-toolkit/side-view/VELSideViewItem.h"
#include "ui-toolkit/side-view/VELSideViewItemCell.h"
#include "ui-toolkit/side-view/VELSideViewItemSectionHeaderView.h"
#include "ui-toolkit/side-view/VELSideViewManageProfilesCell.h"
#include "ui-toolkit/side-view/VELSideViewProfileCell.h"

namespace {

using platform::Rect;

// Nothing is drawn into the bitmap: the layouts under test depend on the image's size alone.
std::shared_ptr<const platform::Image> imageOfSize(platform::Size size) {
  const auto context = platform::GraphicsContext::createBitmap(size, false, 2);
  return context->makeImage();
}

// With the fake engine, one line is 1.2 × the point size high: the 14-pt title measures 16.8
// (17 rounded), the 12-pt subtitle 14.4 (14), and labels fit to whole points upwards.
struct ItemRowCase {
  std::string name;
  // False passes a null image. The icon view is still expected at its usual frame, but the title
  // then starts at 16 instead of 72.
  bool withIcon;
  std::optional<std::string> subtitle;
  std::optional<platform::Size> accessory;
  Rect title;
  // An empty rectangle stands for a row without a subtitle, since the check substitutes Rect{}
  // when the cell has no subtitle label.
  Rect subtitleFrame;
  // Compared only when the case has an accessory; otherwise its value is ignored.
  Rect accessoryFrame;
};

// Expected numbers follow from the 320 by 48 row with 16-point margins. With title and subtitle,
// 17 + 4 + 14 = 35 points are centred: (48 - 35) / 2 = 6.5 gives y 6, and the subtitle starts at 6
// + 17 + 4 = 27. An accessory 30 wide sits at 320 - 16 - 30 = 274, and the title stops 16 points
// before it: 274 - 16 - 72 = 186.
TEST(VELSideViewCellLayoutTest, ItemRowsPlaceIconTitleSubtitleAndAccessory) {
  kbtest::UiTestEnvironment environment;
  const std::vector<ItemRowCase> cases = {
      {"icon only", true, std::nullopt, std::nullopt, {72, 15, 232, 17}, {}, {}},
      {"no icon, subtitle", false, "Sub", std::nullopt, {16, 6, 288, 17}, {16, 27, 288, 14}, {}},
      {"tall accessory is clipped to the row",
       true,
       std::nullopt,
       platform::Size{30, 60},
       {72, 15, 186, 17},
       {},
       {274, 0, 30, 48}},
      {"short accessory is centred",
       false,
       "Sub",
       platform::Size{20, 11},
       {16, 6, 252, 17},
       {16, 27, 252, 14},
       {284, 18, 20, 11}},
  };
  for (const auto& test : cases) {
    // Adds the case name to a failure message, as all cases share the same assertions.
    SCOPED_TRACE(test.name);
    auto item = VELSideViewItem::sideViewItemWithTitle(
        "Inbox", test.withIcon ? imageOfSize({24, 24}) : nullptr);
    item->setSubtitle(test.subtitle);
    if (test.accessory) {
      item->setAccessoryView(platform::View::make<platform::View>(
          Rect{0, 0, test.accessory->width, test.accessory->height}));
    }
    auto cell = platform::View::make<VELSideViewItemCell>(Rect{0, 0, 320, 48});
    cell->updateCellWithItem(item);
    cell->layoutIfNeeded();

    EXPECT_EQ(cell->iconView()->frame(), (Rect{16, 12, 24, 24}));
    EXPECT_EQ(cell->titleLabel()->frame(), test.title);
    EXPECT_EQ(cell->subtitleLabel() ? cell->subtitleLabel()->frame() : Rect{}, test.subtitleFrame);
    if (test.accessory) {
      EXPECT_EQ(item->accessoryView()->frame(), test.accessoryFrame);
    }
  }
}

// The avatar is centred at (56 - 40) / 2 = 8, and the email label takes what lies between 72 and a
// right margin of 24: 320 - 72 - 24 = 224.
TEST(VELSideViewCellLayoutTest, ProfileRowsPlaceAvatarAndEmail) {
  kbtest::UiTestEnvironment environment;
  auto cell = platform::View::make<VELSideViewProfileCell>(Rect{0, 0, 320, 56});
  cell->setEmail("ann@example.com");
  cell->layoutIfNeeded();

  EXPECT_EQ(cell->avatarView()->frame(), (Rect{16, 8, 40, 40}));
  EXPECT_EQ(cell->emailLabel()->frame(), (Rect{72, 20, 224, 15}));
  EXPECT_TRUE(cell->isAccessibilityElement());

  // The selected profile's collapsed row: frames kept within no height, out of accessibility.
  cell->setFrame({0, 0, 320, 0});
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->emailLabel()->frame(), (Rect{72, 0, 224, 0}));
  EXPECT_FALSE(cell->isAccessibilityElement());
}

TEST(VELSideViewCellLayoutTest, ManageProfilesRowCentresGearAndLabel) {
  kbtest::UiTestEnvironment environment;
  auto cell = platform::View::make<VELSideViewManageProfilesCell>(Rect{0, 0, 320, 56});
  cell->gearImageView()->setImage(imageOfSize({22, 19}));
  // The image goes straight to a subview, so the cell is marked explicitly; without a pending
  // layout, layoutIfNeeded would have nothing to do.
  cell->setNeedsLayout();
  cell->layoutIfNeeded();

  // Vertically (56 - 19) / 2 = 18.5 becomes 18. The label starts at 72, the same text column as in
  // the profile rows.
  EXPECT_EQ(cell->gearImageView()->frame(), (Rect{24, 18, 22, 19}));
  EXPECT_EQ(cell->manageLabel()->frame(), (Rect{72, 20, 224, 15}));
}

TEST(VELSideViewCellLayoutTest, SectionHeaderCentresTitleAboveDivider) {
  kbtest::UiTestEnvironment environment;
  auto header = platform::View::make<VELSideViewItemSectionHeaderView>(Rect{0, 0, 320, 48});
  header->setTitle("Tools");
  header->layoutIfNeeded();

  // 11-pt medium: 13.2 high, fitted to 14.
  EXPECT_EQ(header->titleLabel()->frame(), (Rect{16, 17, 299, 14}));
  EXPECT_FALSE(header->titleLabel()->isHidden());
  // The divider lies along the header's top edge, one point high over the full width.
  EXPECT_EQ(header->divider()->frame(), (Rect{0, 0, 320, 1}));

  // Clearing the title must hide the label that the previous title made visible.
  header->setTitle({});
  header->layoutIfNeeded();
  EXPECT_TRUE(header->titleLabel()->isHidden());
}

}  // namespace

namespace {

// Each expected x is the left-to-right one reflected in the 320-point width. The icon at 16 moves
// to 320 - 16 - 24 = 280; the title, which would span 72 to 268, starts at 320 - 268 = 52; the
// accessory moves from 284 to 16. Widths and vertical positions stay as they were.
TEST(VELSideViewCellLayoutTest, RowsMirrorForALanguageWrittenRightToLeft) {
  kbtest::UiTestEnvironment environment;
  // Set before any view is made, so that the cells find Hebrew first in the list whether they read
  // the direction when built or when laid out.
  kbtest::ScopedEnvironmentVariable hebrew("LANGUAGE", "he_IL:en");
  auto item = VELSideViewItem::sideViewItemWithTitle("Inbox", imageOfSize({24, 24}));
  item->setAccessoryView(platform::View::make<platform::View>(Rect{0, 0, 20, 10}));
  auto cell = platform::View::make<VELSideViewItemCell>(Rect{0, 0, 320, 48});
  cell->updateCellWithItem(item);
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->iconView()->frame(), (Rect{280, 12, 24, 24}));
  EXPECT_EQ(cell->titleLabel()->frame(), (Rect{52, 15, 196, 17}));
  EXPECT_EQ(cell->titleLabel()->textAlignment(), platform::TextAlignment::Right);
  EXPECT_EQ(item->accessoryView()->frame(), (Rect{16, 19, 20, 10}));

  auto profile = platform::View::make<VELSideViewProfileCell>(Rect{0, 0, 320, 56});
  profile->setEmail("ann@example.com");
  profile->layoutIfNeeded();
  EXPECT_EQ(profile->avatarView()->frame(), (Rect{264, 8, 40, 40}));
  EXPECT_EQ(profile->emailLabel()->frame(), (Rect{24, 20, 224, 15}));
}

}  // namespace

namespace {

TEST(VELSideViewCellLayoutTest, ItemsGiveTheirRowLineBreaksAndBackgrounds) {
  kbtest::UiTestEnvironment environment;
  auto cell = platform::View::make<VELSideViewItemCell>(Rect{0, 0, 320, 48});
  // Kept before the first update, to show that an item without its own selected background leaves
  // the cell's default in place.
  const auto defaultSelected = cell->selectedBackgroundView();
  auto plain = VELSideViewItem::sideViewItemWithTitle("Inbox", nullptr);
  cell->updateCellWithItem(plain);
  EXPECT_EQ(cell->titleLabel()->lineBreakMode(), platform::LineBreakMode::TruncateTail);
  EXPECT_FALSE(cell->backgroundView());
  EXPECT_EQ(cell->selectedBackgroundView(), defaultSelected);

  auto styled = VELSideViewItem::sideViewItemWithTitle("A long title", nullptr);
  styled->setLineBreakMode(platform::LineBreakMode::TruncateMiddle);
  styled->setBackgroundView(platform::View::make<platform::View>());
  styled->setSelectedBackgroundView(platform::View::make<platform::View>());
  cell->updateCellWithItem(styled);
  EXPECT_EQ(cell->titleLabel()->lineBreakMode(), platform::LineBreakMode::TruncateMiddle);
  EXPECT_EQ(cell->backgroundView(), styled->backgroundView());
  EXPECT_EQ(cell->selectedBackgroundView(), styled->selectedBackgroundView());

  // Reuse has to drop the item's views and line break mode, or the next row shown by this cell
  // would inherit them. The last check asks only that the styled view is gone, not that the first
  // default instance is back.
  cell->prepareForReuse();
  EXPECT_EQ(cell->titleLabel()->lineBreakMode(), platform::LineBreakMode::TruncateTail);
  EXPECT_FALSE(cell->backgroundView());
  EXPECT_NE(cell->selectedBackgroundView(), styled->selectedBackgroundView());
}

}  // namespace
