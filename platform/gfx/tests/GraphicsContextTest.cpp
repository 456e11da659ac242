/*
 * Tests the drawing context by its results: each test sets state, draws small shapes on a tiny
 * bitmap and probes pixels on both sides of an expected edge. Canvases start y-down with one unit
 * a point; the flip helper gives the y-up arrangement where orientation matters. Shapes mostly lie
 * on whole pixels so that colours can be compared exactly, and a tolerance is used where blending
 * or gradients round. Translucent results are expected as unpremultiplied colours, so
 * half-transparent red is 255, 0, 0 with alpha 128.
 */
#include "platform/gfx/GraphicsContext.h"

#include <gtest/gtest.h>

#include <numbers>

#include "platform/gfx/Image.h"
#include "platform/gfx/tests/GfxTestSupport.h"

namespace platform {
namespace {

using gfxtest::canvas;
using gfxtest::imageOfPixels;
using gfxtest::kBlack;
using gfxtest::kBlue;
using gfxtest::kClear;
using gfxtest::kGreen;
using gfxtest::kRed;
using gfxtest::kWhite;
using gfxtest::near;
using gfxtest::probe;

// Turns a y-down context into the drawing API's y-up convention over height points.
void flip(GraphicsContext& context, float height) {
  // The order matters: the origin moves to the bottom first, then y is reversed, so device y is
  // height - y. Over a height of 20, user y 5 becomes 15.
  context.translateCTM(0, height);
  context.scaleCTM(1, -1);
}

// Two rows: red on top (row 0), blue below.
std::shared_ptr<const Image> redOverBlue() {
  return imageOfPixels(2, 2, {kRed, kRed, kBlue, kBlue});
}

TEST(GraphicsContextTest, BitmapGeometryIsYDownInPoints) {
  auto context = canvas(2, 3, 2);
  EXPECT_EQ(context->size(), (Size{2, 3}));
  EXPECT_EQ(context->scale(), 2);
  // The scale of the bitmap is part of the transform from the start, so callers draw in points.
  EXPECT_EQ(context->ctm(), AffineTransform::scale(2, 2));
  const auto image = context->makeImage();
  EXPECT_EQ(image->pixelWidth(), 4);
  EXPECT_EQ(image->pixelHeight(), 6);
  EXPECT_EQ(image->size(), (Size{2, 3}));

  context->setFillColor(Color::rgba(1, 0, 0));
  // One point covers pixels 0 and 1 on both axes; the probes take the last pixel inside and the
  // first one past each edge.
  context->fillRect({0, 0, 1, 1});
  EXPECT_EQ(probe(*context, 1, 1), kRed);
  EXPECT_EQ(probe(*context, 2, 1), kClear);
  EXPECT_EQ(probe(*context, 1, 2), kClear);

  // An empty size and a scale of zero both give null instead of a context.
  EXPECT_EQ(GraphicsContext::createBitmap({0, 5}, false, 1), nullptr);
  EXPECT_EQ(GraphicsContext::createBitmap({5, 5}, false, 0), nullptr);
  // Fractional sizes round up to whole pixels.
  EXPECT_EQ(GraphicsContext::createBitmap({44.7f, 1}, false, 2)->makeImage()->pixelWidth(), 90);
  // An opaque bitmap starts out black, a transparent one clear.
  EXPECT_EQ(canvas(1, 1, 1, true)->makeImage()->pixelAt(0, 0), kBlack);
}

TEST(GraphicsContextTest, DrawImagePutsTheFirstRowAtMaxYAndImageDrawsUpright) {
  const auto image = redOverBlue();
  auto plain = canvas(2, 2);
  // The first row goes to the greatest y, which is the bottom of a y-down canvas, so the image
  // appears upside down.
  plain->drawImage({0, 0, 2, 2}, *image);
  EXPECT_EQ(probe(*plain, 0, 0), kBlue);
  EXPECT_EQ(probe(*plain, 0, 1), kRed);

  auto flipped = canvas(2, 2);
  // The flip moves the greatest y to the top of the device, and the same call comes out upright.
  flip(*flipped, 2);
  flipped->drawImage({0, 0, 2, 2}, *image);
  EXPECT_EQ(probe(*flipped, 0, 0), kRed);
  EXPECT_EQ(probe(*flipped, 0, 1), kBlue);

  auto upright = canvas(2, 2);
  // Image's own drawing is upright on a y-down canvas without a flip.
  image->drawInRect(*upright, {0, 0, 2, 2});
  EXPECT_EQ(probe(*upright, 0, 0), kRed);
  EXPECT_EQ(probe(*upright, 1, 1), kBlue);
}

TEST(GraphicsContextTest, StateStackRestoresEverythingButThePath) {
  auto context = canvas(4, 1);
  context->setFillColor(Color::rgba(1, 0, 0));
  context->saveGState();
  context->setFillColor(Color::rgba(0, 0, 1));
  context->translateCTM(1, 0);
  context->clipToRect({0, 0, 1, 1});
  context->setAlpha(0.5f);
  // The path is begun inside the saved state and must still exist after the restore, since it is
  // not part of that state.
  context->moveTo({0, 0});
  context->restoreGState();
  EXPECT_EQ(context->ctm(), AffineTransform::identity());
  EXPECT_FALSE(context->isPathEmpty());
  // One probe checks several restored values: pixel 3 lies outside the inner clip, and opaque red
  // there needs the old colour, alpha and clip.
  context->fillRect({0, 0, 4, 1});
  EXPECT_EQ(probe(*context, 3, 0), kRed);
  // An unbalanced restore is ignored.
  context->restoreGState();
  EXPECT_EQ(context->ctm(), AffineTransform::identity());
}

TEST(GraphicsContextTest, FillStrokeAndSeparateColours) {
  auto context = canvas(10, 10);
  context->setFillColor(Color::rgba(1, 0, 0));
  context->setStrokeColor(Color::rgba(0, 0, 1));
  context->setLineWidth(2);
  context->moveTo({0, 5});
  context->addLineTo({10, 5});
  context->strokePath();
  // Stroking consumes the path.
  EXPECT_TRUE(context->isPathEmpty());
  EXPECT_EQ(probe(*context, 5, 4), kBlue);
  EXPECT_EQ(probe(*context, 5, 5), kBlue);
  EXPECT_EQ(probe(*context, 5, 3), kClear);
  EXPECT_EQ(probe(*context, 5, 6), kClear);

  auto oval = canvas(10, 10);
  oval->setFillColor(Color::rgba(1, 0, 0));
  oval->fillEllipseInRect({0, 0, 10, 10});
  EXPECT_EQ(probe(*oval, 5, 5), kRed);
  // The corner pixel's nearest point to the centre, (1, 1), is about 5.7 away from it, beyond the
  // radius of 5, so not even antialiasing may touch it.
  EXPECT_EQ(probe(*oval, 0, 0), kClear);
  EXPECT_EQ(probe(*oval, 9, 9), kClear);
}

TEST(GraphicsContextTest, RectOperationsKeepThePathBeingBuilt) {
  auto context = canvas(10, 10);
  context->setFillColor(Color::rgba(0, 0, 1));
  // The first two corners of a triangle. The rectangle calls that follow must neither add to this
  // path nor drop it, or the current point and the later fill would be wrong.
  context->moveTo({0, 0});
  context->addLineTo({10, 0});
  context->fillRect({8, 8, 2, 2});
  context->clearRect({9, 9, 1, 1});
  context->clipToRect({0, 0, 10, 10});
  EXPECT_EQ(context->currentPoint(), (Point{10, 0}));
  context->addLineTo({0, 10});
  context->closePath();
  context->fillPath();
  // The triangle holds points with x + y below 10, so (1, 1) is inside and (6, 6) outside. Pixel
  // (8, 8) comes from the rectangle, and (9, 9) was cleared from it.
  EXPECT_EQ(probe(*context, 1, 1), kBlue);
  EXPECT_EQ(probe(*context, 8, 8), kBlue);
  EXPECT_EQ(probe(*context, 9, 9), kClear);
  EXPECT_EQ(probe(*context, 6, 6), kClear);
}

// The rounded panel of a grouped cell: four arc-to-point corners, in either turning direction.
TEST(GraphicsContextTest, ArcToPointCornersRoundTheRightWay) {
  const Rect r{0, 0, 40, 30};
  const float radius = 10;
  for (const bool clockwise : {true, false}) {
    SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
    auto context = canvas(40, 30);
    context->setFillColor(Color::rgba(1, 0, 0));
    context->beginPath();
    // Corners run clockwise from the top left as seen on the device, and each entry of middles is
    // the midpoint of the side after the corner with the same index.
    const Point corners[] = {
        {r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
    const Point middles[] = {
        {r.midX(), r.minY()}, {r.maxX(), r.midY()}, {r.midX(), r.maxY()}, {r.minX(), r.midY()}};
    if (clockwise) {
      // Starts on the left side, so that the first arc turns at the top left corner and heads for
      // the top side.
      context->moveTo(middles[3]);
      for (int i = 0; i < 4; ++i) context->addArcToPoint(corners[i], middles[i], radius);
    } else {
      context->moveTo(middles[0]);
      for (int i = 0; i < 4; ++i) {
        // Walks the same corners backwards: 0, 3, 2, 1, towards the middles 3, 2, 1, 0. The last
        // one is the starting point.
        context->addArcToPoint(corners[(4 - i) % 4], middles[(7 - i) % 4], radius);
      }
    }
    context->closePath();
    context->fillPath();
    // Pixel (3, 3) reaches at most 7 · √2, about 9.9, from the arc's centre at (10, 10), so it is
    // wholly inside the radius of 10. Pixel (0, 0) is at least 12.7 away and wholly outside.
    const int inner = 3;
    const int probes[4][2] = {{0, 0}, {39, 0}, {39, 29}, {0, 29}};
    const int inside[4][2] = {
        {inner, inner}, {39 - inner, inner}, {39 - inner, 29 - inner}, {inner, 29 - inner}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(probe(*context, probes[i][0], probes[i][1]), kClear) << "corner " << i;
      EXPECT_EQ(probe(*context, inside[i][0], inside[i][1]), kRed) << "corner " << i;
    }
    // The straight sides have to reach the rectangle's edges, which shows that the arcs neither
    // bulge nor cut inwards.
    EXPECT_EQ(probe(*context, 20, 0), kRed);
    EXPECT_EQ(probe(*context, 0, 15), kRed);
    EXPECT_EQ(probe(*context, 39, 15), kRed);
    EXPECT_EQ(probe(*context, 20, 29), kRed);
  }
}

TEST(GraphicsContextTest, ShadowFallsDownwardsWhateverTheCTM) {
  struct Case {
    const char* name;
    float scale;
    bool flipped;
  };
  for (const Case& c :
       {Case{"plain", 1, false}, Case{"flipped", 1, true}, Case{"scale 2", 2, false}}) {
    SCOPED_TRACE(c.name);
    auto context = canvas(20, 20, c.scale);
    if (c.flipped) flip(*context, 20);
    // The offset is in points of the unflipped device: 4 down, in spite of a flip, and 8 pixels at
    // scale 2.
    context->setShadow({0, 4}, 0, Color::rgba(0, 0, 0, 1));
    context->setFillColor(Color::rgba(1, 0, 0));
    // On the device the panel spans y 5..10 points (10..15 when flipped).
    context->fillRect({5, 5, 10, 5});
    const float top = c.flipped ? 10 : 5;
    // Takes points from the top left of the device and converts them to pixels.
    const auto at = [&](float x, float y) {
      return probe(*context, static_cast<int>(x * c.scale), static_cast<int>(y * c.scale));
    };
    // The panel covers top to top + 5 and its shadow top + 4 to top + 9. So top + 7 shows bare
    // shadow and top + 9.5 is past it; a shadow thrown upwards would show at top - 2.
    EXPECT_EQ(at(10, top + 2), kRed);
    EXPECT_EQ(at(10, top + 7), kBlack);
    EXPECT_EQ(at(10, top - 2), kClear);
    EXPECT_EQ(at(10, top + 9.5f), kClear);
  }
}

TEST(GraphicsContextTest, BlurredShadowFadesAndCountsPartsOutsideTheBitmap) {
  auto context = canvas(30, 20);
  context->setShadow({0, 0}, 4, Color::rgba(0, 0, 0, 1));
  context->setFillColor(Color::rgba(1, 0, 0));
  // The panel runs off the top of the bitmap; its shadow must not thin out there.
  context->fillRect({10, -20, 10, 30});
  // Both pixels are two columns left of the panel and differ only in height. If the blur saw just
  // the part inside the bitmap, the one in the top row would come out lighter.
  const int nearTop = probe(*context, 8, 0).alpha;
  const int middle = probe(*context, 8, 5).alpha;
  EXPECT_GT(middle, 40);
  EXPECT_NEAR(nearTop, middle, 3);
  // The blur fades with distance and the shape stays on top.
  EXPECT_GT(probe(*context, 9, 5).alpha, probe(*context, 7, 5).alpha);
  // Columns 9, 7 and 5 move away from the panel's left edge at 10; rows 12 and 14 below do the
  // same from its bottom edge at 10.
  EXPECT_GT(probe(*context, 7, 5).alpha, probe(*context, 5, 5).alpha);
  EXPECT_GT(probe(*context, 15, 12).alpha, probe(*context, 15, 14).alpha);
  EXPECT_EQ(probe(*context, 15, 5), kRed);

  // Without a colour the shadow is off.
  context->setShadow({0, 4}, 0, std::nullopt);
  // A shadow with the offset of 4 would fall on row 19, which must stay clear.
  context->fillRect({0, 15, 2, 1});
  EXPECT_EQ(probe(*context, 0, 19), kClear);
}

TEST(GraphicsContextTest, LinearGradientRunsFromStartToEnd) {
  const Gradient gradient({Color::rgba(1, 0, 0), Color::rgba(0, 0, 1)});
  auto context = canvas(1, 44);
  // The axis is slightly slanted, but across a one-pixel width this hardly matters. Pixel 0 lies
  // about 1% along it, hence nearly pure red, and pixel 22 about 51%, hence nearly equal red and
  // blue.
  context->drawLinearGradient(gradient, {0, 0}, {1, 44});
  EXPECT_TRUE(near(probe(*context, 0, 0), kRed, 8))
      << ::testing::PrintToString(probe(*context, 0, 0));
  EXPECT_TRUE(near(probe(*context, 0, 43), kBlue, 8));
  const auto middle = probe(*context, 0, 22);
  EXPECT_NEAR(middle.red, 128, 10);
  EXPECT_NEAR(middle.blue, 128, 10);

  struct Case {
    // The first option extends the start colour backwards, the second the end colour forwards.
    GradientDrawingOptions options;
    Image::Pixel before;
    Image::Pixel after;
  };
  for (const Case& c : {Case{{false, false}, kClear, kClear}, Case{{true, false}, kRed, kClear},
                        Case{{false, true}, kClear, kBlue}, Case{{true, true}, kRed, kBlue}}) {
    auto partial = canvas(1, 40);
    // The gradient spans rows 10 to 30, so rows 5 and 35 show only what the options extend.
    partial->drawLinearGradient(gradient, {0, 10}, {0, 30}, c.options);
    EXPECT_EQ(probe(*partial, 0, 5), c.before);
    EXPECT_EQ(probe(*partial, 0, 35), c.after);
  }
}

TEST(GraphicsContextTest, PatternPhaseIsAnchoredToTheUserSpaceOrigin) {
  const Color stripes = Color::pattern(imageOfPixels(2, 1, {kRed, kBlue}));
  auto context = canvas(4, 1);
  context->setFillColor(stripes);
  // The rectangle starts at 1, but the stripes count from the origin: even columns are red and odd
  // ones blue, so the first filled pixel is blue.
  context->fillRect({1, 0, 3, 1});
  EXPECT_EQ(probe(*context, 1, 0), kBlue);
  EXPECT_EQ(probe(*context, 2, 0), kRed);

  // A view drawn further along starts its pattern at its own origin.
  auto moved = canvas(4, 1);
  moved->translateCTM(1, 0);
  moved->setFillColor(stripes);
  // Device pixel 1 is user x 0 here and therefore red.
  moved->fillRect({0, 0, 3, 1});
  EXPECT_EQ(probe(*moved, 1, 0), kRed);
  EXPECT_EQ(probe(*moved, 2, 0), kBlue);

  auto phased = canvas(4, 1);
  // Shifts the stripes one unit to the right, which swaps the colours of the columns.
  phased->setPatternPhase({1, 0});
  phased->setFillColor(stripes);
  phased->fillRect({0, 0, 4, 1});
  EXPECT_EQ(probe(*phased, 0, 0), kBlue);
  EXPECT_EQ(probe(*phased, 1, 0), kRed);

  // A 2x pattern tiles at its size in points.
  auto sharp = canvas(4, 1, 2);
  sharp->setFillColor(Color::pattern(imageOfPixels(2, 2, {kRed, kBlue, kRed, kBlue}, 2)));
  // The 2 × 2 pixel tile measures one point, so on the 2x canvas it repeats every two device
  // pixels without being enlarged.
  sharp->fillRect({0, 0, 4, 1});
  EXPECT_EQ(probe(*sharp, 0, 0), kRed);
  EXPECT_EQ(probe(*sharp, 1, 0), kBlue);
  EXPECT_EQ(probe(*sharp, 2, 0), kRed);
}

TEST(GraphicsContextTest, PatternStrokesAndTranslucentPatterns) {
  auto context = canvas(4, 2);
  // Alpha given to a pattern colour scales the whole tile, so opaque green strokes at about 128.
  context->setStrokeColor(Color::pattern(imageOfPixels(1, 1, {kGreen})).withAlpha(0.5f));
  context->setLineWidth(1);
  context->moveTo({0, 0.5f});
  context->addLineTo({4, 0.5f});
  context->strokePath();
  EXPECT_TRUE(near(probe(*context, 2, 0), {0, 255, 0, 128}, 1));
  EXPECT_EQ(probe(*context, 2, 1), kClear);
}

TEST(GraphicsContextTest, ClipsIntersectAndRestore) {
  auto context = canvas(10, 10);
  context->setFillColor(Color::rgba(1, 0, 0));
  context->saveGState();
  context->clipToRect({0, 0, 6, 6});
  // The ellipse only narrows the clip already set. The rectangle ends at 6 and the ellipse's box
  // starts at 2, which leaves the box from 2 to 6.
  context->addEllipseInRect({2, 2, 8, 8});
  context->clip();
  EXPECT_EQ(context->clipBoundingBox(), (Rect{2, 2, 4, 4}));
  context->fillRect({0, 0, 10, 10});
  context->restoreGState();
  EXPECT_EQ(probe(*context, 5, 5), kRed);
  // Pixel (1, 1) is in the rectangle but not the ellipse, and (7, 7) in the ellipse but not the
  // rectangle, so each shape is seen to limit the fill.
  EXPECT_EQ(probe(*context, 1, 1), kClear);
  EXPECT_EQ(probe(*context, 7, 7), kClear);
  EXPECT_EQ(context->clipBoundingBox(), (Rect{0, 0, 10, 10}));
}

TEST(GraphicsContextTest, ClipToMaskFollowsTheDrawImageOrientation) {
  // Opaque on top; the same mask as brightness (white on top) for an image without alpha.
  const auto alphaMask = imageOfPixels(2, 2, {kBlack, kBlack, kClear, kClear});
  // An opaque canvas starts black, so filling the top row white gives a mask that lets the same
  // row through by brightness as the other does by alpha.
  auto opaqueContext = canvas(2, 2, 1, true);
  opaqueContext->setFillColor(Color::white(1));
  opaqueContext->fillRect({0, 0, 2, 1});
  const auto brightnessMask = opaqueContext->makeImage();
  ASSERT_FALSE(brightnessMask->hasAlpha());

  for (const auto& mask : {alphaMask, brightnessMask}) {
    auto plain = canvas(2, 2);
    plain->clipToMask({0, 0, 2, 2}, *mask);
    plain->setFillColor(Color::rgba(1, 0, 0));
    plain->fillRect({0, 0, 2, 2});
    // The mask's first row goes to the greatest y, as in drawImage: on the plain canvas the fill
    // passes in the lower row, on the flipped one in the upper.
    EXPECT_EQ(probe(*plain, 0, 0), kClear);
    EXPECT_EQ(probe(*plain, 1, 1), kRed);

    auto flipped = canvas(2, 2);
    flip(*flipped, 2);
    flipped->clipToMask({0, 0, 2, 2}, *mask);
    flipped->setFillColor(Color::rgba(1, 0, 0));
    flipped->fillRect({0, 0, 2, 2});
    EXPECT_EQ(probe(*flipped, 0, 0), kRed);
    EXPECT_EQ(probe(*flipped, 1, 1), kClear);
  }
}

TEST(GraphicsContextTest, MaskClipsCombineAndEndAtTheMaskRect) {
  const auto leftHalf = imageOfPixels(2, 1, {kBlack, kClear});
  auto context = canvas(4, 2);
  context->saveGState();
  // Stretched to 2 × 2, this mask passes column 0 only. The second passes row 0 only, so pixel (0,
  // 0) is all they share.
  context->clipToMask({0, 0, 2, 2}, *leftHalf);
  context->clipToMask({0, 0, 4, 1}, *imageOfPixels(1, 1, {kBlack}));
  context->setFillColor(Color::rgba(0, 0, 1));
  context->fillRect({0, 0, 4, 2});
  context->restoreGState();
  EXPECT_EQ(probe(*context, 0, 0), kBlue);
  EXPECT_EQ(probe(*context, 0, 1), kClear);
  EXPECT_EQ(probe(*context, 1, 0), kClear);
  // Outside the first mask's rectangle nothing passes, even though the second mask covers this
  // pixel.
  EXPECT_EQ(probe(*context, 3, 0), kClear);
  // Clearing under a mask clears only what the mask lets through.
  context->setFillColor(Color::rgba(0, 0, 1));
  context->fillRect({0, 0, 4, 2});
  // Now only pixel (0, 0) is open, so the clear over the whole canvas must leave its neighbours
  // blue.
  context->clipToMask({0, 0, 2, 1}, *leftHalf);
  context->clearRect({0, 0, 4, 2});
  EXPECT_EQ(probe(*context, 0, 0), kClear);
  EXPECT_EQ(probe(*context, 1, 0), kBlue);
  EXPECT_EQ(probe(*context, 0, 1), kBlue);
}

TEST(GraphicsContextTest, BlendModes) {
  auto context = canvas(4, 4);
  context->setFillColor(Color::white(0.5f));
  context->fillRect({0, 0, 2, 4});
  context->setBlendMode(BlendMode::Multiply);
  context->setFillColor(Color::rgba(1, 0, 0));
  // Runs across the grey on the left and the empty right half, to show both cases of multiplying:
  // grey 128 times red gives 128, 0, 0.
  context->fillRect({0, 0, 4, 1});
  // Over grey the product; over nothing the colour itself.
  EXPECT_TRUE(near(probe(*context, 0, 0), {128, 0, 0, 255}, 1));
  EXPECT_EQ(probe(*context, 3, 0), kRed);

  // Destination-in scales what is there by the source's alpha, only where the drawing covers.
  context->setBlendMode(BlendMode::DestinationIn);
  context->setFillColor(Color::white(1, 0.5f));
  // Covers the upper two rows. Their colours stay and alpha halves, while row 3 has to keep its
  // full alpha although the operator by itself would erase what the source does not cover.
  context->fillRect({0, 0, 4, 2});
  EXPECT_TRUE(near(probe(*context, 3, 0), {255, 0, 0, 128}, 1));
  EXPECT_TRUE(near(probe(*context, 0, 1), {128, 128, 128, 128}, 2));
  EXPECT_TRUE(near(probe(*context, 0, 3), {128, 128, 128, 255}, 1));
  EXPECT_EQ(probe(*context, 3, 3), kClear);

  context->setBlendMode(BlendMode::DestinationIn);
  // A clear source removes what it covers. This fill goes through a path, which must limit the
  // effect just as the rectangle did.
  context->setFillColor(Color::white(1, 0));
  context->beginPath();
  context->addRect({0, 3, 1, 1});
  context->fillPath();
  EXPECT_EQ(probe(*context, 0, 3).alpha, 0);
  EXPECT_EQ(probe(*context, 1, 3).alpha, 255);
}

// Tinting an icon: mask by the image, draw it, multiply by the colour, then scale the alpha.
TEST(GraphicsContextTest, MultiplyTintWithDestinationInAlpha) {
  const auto icon = imageOfPixels(2, 2, {kWhite, kClear, kWhite, kWhite});
  auto context = canvas(2, 2);
  context->setShouldAntialias(true);
  context->setInterpolationQuality(InterpolationQuality::High);
  flip(*context, 2);
  const Rect bounds{0, 0, 2, 2};
  // The mask has to come first. Multiplying over nothing paints the colour itself, so without the
  // clip the icon's clear pixel would turn blue.
  context->clipToMask(bounds, *icon);
  context->drawImage(bounds, *icon);
  context->setBlendMode(BlendMode::Multiply);
  context->setFillColor(Color::rgba(0, 0, 1));
  // White times blue is blue, so the icon takes the tint's colour and keeps its shape.
  context->fillRect(bounds);
  context->setBlendMode(BlendMode::DestinationIn);
  context->setFillColor(Color::white(1, 0.5f));
  // Half alpha brings the opaque blue down to about 128; the flip keeps the icon's clear pixel at
  // the upper right.
  context->fillRect(bounds);
  EXPECT_TRUE(near(probe(*context, 0, 0), {0, 0, 255, 128}, 1));
  EXPECT_EQ(probe(*context, 1, 0), kClear);
  EXPECT_TRUE(near(probe(*context, 1, 1), {0, 0, 255, 128}, 1));
}

TEST(GraphicsContextTest, AlphaAntialiasingAndInterpolation) {
  auto context = canvas(4, 4);
  context->setAlpha(0.5f);
  context->setFillColor(Color::rgba(1, 0, 0));
  context->fillRect({0, 0, 1, 1});
  redOverBlue()->drawInRect(*context, {2, 0, 2, 2});
  // The first row goes to the greatest y, so row 2 shows the image's blue row.
  context->drawImage({0, 2, 2, 2}, *redOverBlue());
  EXPECT_TRUE(near(probe(*context, 0, 0), {255, 0, 0, 128}, 1));
  // Image's drawInRect draws at full opacity; drawImage follows the context's alpha.
  EXPECT_EQ(probe(*context, 2, 0), kRed);
  EXPECT_TRUE(near(probe(*context, 0, 2), {0, 0, 255, 128}, 1));

  auto aliased = canvas(4, 1);
  aliased->setShouldAntialias(false);
  aliased->setFillColor(Color::rgba(0, 0, 1));
  // Spans 0.4 to 1.6 and so covers 60% of two columns. With antialiasing these would get partial
  // alpha; without it each pixel is filled or left out.
  aliased->fillRect({0.4f, 0, 1.2f, 1});
  for (int x = 0; x < 4; ++x) {
    const int alpha = probe(*aliased, x, 0).alpha;
    EXPECT_TRUE(alpha == 0 || alpha == 255) << x << ": " << alpha;
  }

  auto nearest = canvas(4, 1);
  nearest->setInterpolationQuality(InterpolationQuality::None);
  // Doubles two pixels to four. The probes sit on both sides of the colour change, where smoothing
  // would mix red and blue.
  nearest->drawImage({0, 0, 4, 1}, *imageOfPixels(2, 1, {kRed, kBlue}));
  EXPECT_EQ(probe(*nearest, 1, 0), kRed);
  EXPECT_EQ(probe(*nearest, 2, 0), kBlue);
}

TEST(GraphicsContextTest, TransparencyLayerCompositesItsContentOnce) {
  auto context = canvas(12, 10);
  context->setAlpha(0.5f);
  context->setShadow({0, 3}, 0, Color::rgba(0, 0, 1, 1));
  // The alpha and shadow set above are held back for the layer as a whole, and drawing inside
  // starts without them.
  context->beginTransparencyLayer();
  context->saveGState();
  context->setFillColor(Color::rgba(1, 0, 0));
  // Overlapping panels: inside the layer they are opaque and cast no shadow of their own.
  context->fillRect({0, 0, 6, 4});
  // Overlaps the first panel in columns 4 and 5. Drawn at half alpha one after the other, pixel
  // (5, 1) would reach about 191 instead of 128.
  context->fillRect({4, 0, 6, 4});
  context->restoreGState();
  context->restoreGState();  // Ignored: it would leave the layer.
  context->endTransparencyLayer();
  context->endTransparencyLayer();  // Ignored: no layer is open.
  EXPECT_TRUE(near(probe(*context, 5, 1), {255, 0, 0, 128}, 1));
  EXPECT_TRUE(near(probe(*context, 1, 1), {255, 0, 0, 128}, 1));
  // The merged panels cover rows 0 to 3 and their shadow rows 3 to 6, so rows 5 and 6 show the
  // shadow alone, also at half alpha.
  EXPECT_TRUE(near(probe(*context, 5, 5), {0, 0, 255, 128}, 1));
  EXPECT_TRUE(near(probe(*context, 9, 6), {0, 0, 255, 128}, 1));
  EXPECT_EQ(probe(*context, 11, 6), kClear);
  // The state in force before the layer is back.
  context->setFillColor(Color::rgba(0, 1, 0));
  // Half alpha again shows the outer setting is back.
  context->fillRect({0, 8, 1, 1});
  EXPECT_TRUE(near(probe(*context, 0, 8), {0, 255, 0, 128}, 1));
}

TEST(GraphicsContextTest, SingularCTMDrawsNothingUntilRestored) {
  auto context = canvas(4, 4);
  context->setFillColor(Color::rgba(1, 0, 0));
  context->saveGState();
  // Flattens y to nothing, so the transform has no inverse. Cairo treats such a matrix as an error
  // that would stick to its context.
  context->scaleCTM(1, 0);
  context->fillRect({0, 0, 4, 4});
  context->drawImage({0, 0, 4, 4}, *redOverBlue());
  // A clip under this transform must not outlast the restore either: the later fill has to reach
  // pixel (3, 3).
  context->clipToRect({0, 0, 1, 1});
  // Also checks that the cairo context is still free of errors.
  EXPECT_EQ(probe(*context, 1, 1), kClear);
  context->restoreGState();
  context->fillRect({0, 0, 4, 4});
  EXPECT_EQ(probe(*context, 3, 3), kRed);
}

TEST(GraphicsContextTest, RotationAndConcatenation) {
  auto context = canvas(10, 10);
  context->translateCTM(5, 0);
  context->rotateCTM(std::numbers::pi_v<float> / 2);
  // User x runs down the device, user y runs to the left.
  context->setFillColor(Color::rgba(0, 1, 0));
  // Four units along user x and two along user y become device columns 3 and 4, rows 0 to 3.
  // Column 5 lies on the other side of the origin and stays clear.
  context->fillRect({0, 0, 4, 2});
  EXPECT_EQ(probe(*context, 4, 1), kGreen);
  EXPECT_EQ(probe(*context, 3, 3), kGreen);
  EXPECT_EQ(probe(*context, 5, 1), kClear);
  // The new transform applies before the existing ones, so 6 along user x moves the origin down to
  // device (5, 6). Applied after them, it would push the square off the right edge.
  context->concatCTM(AffineTransform::translation(6, 0));
  context->fillRect({0, 0, 1, 1});
  EXPECT_EQ(probe(*context, 4, 6), kGreen);
}

}  // namespace
}  // namespace platform
