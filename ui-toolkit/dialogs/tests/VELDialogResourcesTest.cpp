/*
 * Checks the dialog resource lookups and the joining of nine image pieces into one stretchable
 * image. The lookup tests build a UI fixture and then query the shared resources for button texts,
 * icons and popover images. The joining test needs no fixture: it draws its own pieces, swaps at
 * most one per case, and compares the resulting image or the logged error.
 */
#include "ui-toolkit/dialogs/VELDialogResources.h"

#include <gtest/gtest.h>

#include "platform/gfx/GraphicsContext.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/common/tests/VELTestSupport.h"

using namespace platform;
using namespace VELDialogResources;

namespace {

// Draws a solid white image; size and scale matter to the joining test, the colour does not.
std::shared_ptr<const Image> piece(Size size, float scale = 2) {
  const auto context = GraphicsContext::createBitmap(size, true, scale);
  context->setFillColor(Color::white(1));
  context->fillRect({{0, 0}, size});
  return context->makeImage();
}

TEST(VELDialogResourcesTest, ButtonTextsComeFromTheDialogsTableByTheirKeys) {
  veltest::UiFixture ui;
  const auto resources = VELResources::sharedInstance();
  EXPECT_EQ(dialogCancelString(*resources), "Cancel");
  EXPECT_EQ(dialogAcknowledgeString(*resources), "OK");
  EXPECT_EQ(dialogTryAgainString(*resources), "Try again");
  // The older keys have no translation: the key itself.
  EXPECT_EQ(dialogStringForId(*resources, StringCancelActionLegacy),
            "VeltraKitDialogsCancelAction");
}

TEST(VELDialogResourcesTest, EveryNamedImageIsInTheBundleAndOutOfRangeEdgesGiveNone) {
  veltest::UiFixture ui;
  const auto resources = VELResources::sharedInstance();
  // Relies on Error being the last enumerator and on the values running from 0 without gaps; an
  // icon added after it would go unchecked.
  for (int icon = 0; icon <= static_cast<int>(Icon::Error); ++icon) {
    EXPECT_NE(dialogIconImage(*resources, static_cast<Icon>(icon)), nullptr)
        << dialogIconResourceName(static_cast<Icon>(icon));
  }
  for (int edge = 0; edge < 8; ++edge) {
    EXPECT_NE(dialogPopoverImageForEdge(*resources, edge), nullptr) << edge;
    // Only odd edges have an arrow image, so 1 must give one and 2 must give null.
    EXPECT_EQ(dialogPopoverArrowImageForEdge(*resources, edge) != nullptr, edge % 2 == 1) << edge;
  }
  EXPECT_EQ(dialogPopoverImageForEdge(*resources, 8), nullptr);
  EXPECT_EQ(dialogPopoverImageForEdge(*resources, -1), nullptr);
  EXPECT_EQ(dialogPopoverArrowImageForEdge(*resources, 0), nullptr);

  const auto frame = dialogPopoverStretchableImage(*resources);
  ASSERT_NE(frame, nullptr);
  // 17 is 8 + 1 + 8: the insets leave a single point in the middle to stretch.
  EXPECT_EQ(frame->size(), (Size{17, 17}));
  EXPECT_EQ(frame->capInsets(), (EdgeInsets{8, 8, 8, 8}));
  EXPECT_EQ(frame->resizingMode(), ImageResizingMode::Stretch);
}

TEST(VELDialogResourcesTest, StretchablePiecesThatDontFitGiveNoneWithTheirReason) {
  struct Case {
    const char* name;
    int odd;  // the piece that differs
    std::shared_ptr<const Image> replacement;
    const char* message;  // empty: an image
  };
  // Each replacement breaks one rule only. Piece 3 at {3, 1} keeps its row's height of 1 but makes
  // that row 3 + 1 + 2 = 6 wide against 5; piece 8 keeps its size and differs only in scale.
  const std::vector<Case> cases{
      {"fits", -1, nullptr, ""},
      {"row height", 4, piece({1, 3}),
       "Error: can't create stretchable image with three horizontal parts not having the same "
       "height"},
      {"column width", 3, piece({3, 1}),
       "Error: Can't create stretchable image with three vertical parts not having the same "
       "width"},
      {"scale", 8, piece({2, 2}, 1),
       "Error: can't create resizable image from images with different scale factor."},
  };
  for (const auto& c : cases) {
    // Listed row by row and rebuilt for each case, so a replacement never carries over to the
    // next.
    std::shared_ptr<const Image> pieces[9] = {piece({2, 2}), piece({1, 2}), piece({2, 2}),
                                              piece({2, 1}), piece({1, 1}), piece({2, 1}),
                                              piece({2, 2}), piece({1, 2}), piece({2, 2})};
    if (c.odd >= 0) pieces[c.odd] = c.replacement;
    testing::internal::CaptureStderr();
    const auto image = stretchableImageFromPieces(pieces);
    const std::string logged = testing::internal::GetCapturedStderr();
    if (*c.message == '\0') {
      ASSERT_NE(image, nullptr) << c.name;
      // Widths 2 + 1 + 2 and heights 2 + 1 + 2 give 5 by 5, with the corner pieces setting the
      // insets of 2.
      EXPECT_EQ(image->size(), (Size{5, 5}));
      EXPECT_EQ(image->scale(), 2);
      EXPECT_EQ(image->capInsets(), (EdgeInsets{2, 2, 2, 2}));
    } else {
      EXPECT_EQ(image, nullptr) << c.name;
      // An exact match, so any additional output on stderr during the call fails the case too.
      EXPECT_EQ(logged, std::string(c.message) + "\n") << c.name;
    }
  }
}

}  // namespace
