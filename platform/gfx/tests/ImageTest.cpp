/*
 * Builds small bitmaps from literal pixels, sends them through the PNG and JPEG codecs, the lookup
 * by name or the drawing calls, and compares single pixels of the result. The JPEG inputs and the
 * quantiser check call libjpeg directly, so they do not lean on the image class they test. Tests
 * that need files share a fixture which owns a temporary directory for the length of one test; the
 * others work in memory on canvases. Exact comparison is used where the arithmetic is exact, and a
 * small tolerance where rounding or lossy coding can move a channel.
 */
#include "platform/gfx/Image.h"

#include <gtest/gtest.h>
#include <unistd.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <filesystem>
#include <fstream>
#include <numbers>

#include "platform/core/Bundle.h"
#include "platform/gfx/Gradient.h"
#include "platform/gfx/tests/GfxTestSupport.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using gfxtest::canvas;
using gfxtest::imageOfPixels;
using gfxtest::kBlue;
using gfxtest::kClear;
using gfxtest::kGreen;
using gfxtest::kRed;
using gfxtest::kWhite;
using gfxtest::near;
using gfxtest::probe;

constexpr Image::Pixel kYellow{255, 255, 0, 255};

// A baseline JPEG of width × height pixels of one colour.
std::vector<std::uint8_t> jpegOfColor(int width, int height, std::uint8_t red, std::uint8_t green,
                                      std::uint8_t blue) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // The error manager has to be in place before jpeg_create_compress, which can already report
  // errors through it. The standard one ends the process on a fatal error, so no return codes are
  // checked here.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Starting from a null buffer and size 0 makes libjpeg allocate the output itself and write both
  // variables; the memory then belongs to the caller.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that field is set first. The quality comes after,
  // because this call resets the quantisation tables.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row;
  // One row of RGB triples is enough, since the same row is handed over for all scanlines.
  for (int x = 0; x < width; ++x) row.insert(row.end(), {red, green, blue});
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // Finishing flushes the last bytes and settles buffer and size, so neither may be read before
  // this call.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  // jpeg_destroy_compress does not release the memory destination's buffer, so it is freed here,
  // after the copy into the vector.
  std::free(buffer);
  return bytes;
}

// Gives a test an empty directory of its own. The root member is initialised before the
// constructor body uses it, and the destructor removes the whole tree, so files do not leak into
// the next test of the same process. The process id in the name keeps test processes that run side
// by side apart.
class ImageFileTest : public ::testing::Test {
 protected:
  ImageFileTest() { fs::create_directories(root); }
  ~ImageFileTest() override { fs::remove_all(root); }

  fs::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path path = root / name;
    // Names may contain directories, as in "Kit.bundle/both.png", so the parents are created as
    // needed.
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the caller opens the returned path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  const fs::path root =
      fs::temp_directory_path() / ("kb_gfx_image_test_" + std::to_string(getpid()));
};

TEST_F(ImageFileTest, PngRoundTripKeepsPixelsAndAlpha) {
  const auto original = imageOfPixels(2, 2, {kRed, {0, 255, 0, 128}, kClear, kBlue});
  const auto decoded = Image::withContentsOfFile(write("icon.png", original->pngData()));
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->scale(), 1);
  EXPECT_EQ(decoded->size(), (Size{2, 2}));
  EXPECT_EQ(decoded->alphaInfo(), ImageAlphaInfo::PremultipliedFirst);
  EXPECT_TRUE(decoded->hasAlpha());
  EXPECT_EQ(decoded->pixelAt(0, 0), kRed);
  // The expected green of 255 exceeds the alpha of 128, so pixelAt reports colour that is not
  // multiplied by alpha, although the bitmap is premultiplied. Converting there and back in 8 bits
  // may be off by one, hence the tolerance.
  EXPECT_TRUE(near(decoded->pixelAt(1, 0), {0, 255, 0, 128}, 1));
  EXPECT_EQ(decoded->pixelAt(0, 1), kClear);
  EXPECT_EQ(decoded->pixelAt(1, 1), kBlue);

  // A bitmap without alpha stays without alpha.
  const auto opaque = Image::withData(canvas(3, 1, 1, true)->makeImage()->pngData());
  ASSERT_NE(opaque, nullptr);
  EXPECT_EQ(opaque->alphaInfo(), ImageAlphaInfo::NoneSkipFirst);
  EXPECT_FALSE(opaque->hasAlpha());
}

TEST_F(ImageFileTest, ScaleComesFromTheFileNameSuffix) {
  const auto png = imageOfPixels(4, 2, {kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed})->pngData();
  struct Case {
    const char* name;
    float scale;
  };
  // Only a known suffix directly before the extension counts. In the last name the @2x stands too
  // early and @4x is not recognised, so the scale stays 1.
  for (const Case& c : {Case{"plain.png", 1}, Case{"sharp@2x.png", 2}, Case{"sharper@3x.png", 3},
                        Case{"not@2x.suffix@4x.png", 1}}) {
    const auto image = Image::withContentsOfFile(write(c.name, png));
    ASSERT_NE(image, nullptr) << c.name;
    EXPECT_EQ(image->scale(), c.scale) << c.name;
    // The size in points is not rounded: 4 × 2 pixels at 3x give 4/3 × 2/3 points.
    EXPECT_EQ(image->size(), (Size{4 / c.scale, 2 / c.scale})) << c.name;
    EXPECT_EQ(image->pixelWidth(), 4);
  }
}

TEST_F(ImageFileTest, JpegLoadsWithoutAlpha) {
  const auto image =
      Image::withContentsOfFile(write("photo@2x.jpg", jpegOfColor(16, 8, 200, 40, 40)));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixelWidth(), 16);
  EXPECT_EQ(image->pixelHeight(), 8);
  EXPECT_EQ(image->size(), (Size{8, 4}));
  EXPECT_EQ(image->alphaInfo(), ImageAlphaInfo::NoneSkipFirst);
  // JPEG converts the colour space and quantises, so even a flat colour comes back slightly
  // changed.
  EXPECT_TRUE(near(image->pixelAt(5, 5), {200, 40, 40, 255}, 6));
}

// The first entry of the luminance quantisation table, which the quality scales.
int lumaDcQuantizer(const std::vector<std::uint8_t>& jpeg) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  // The source only refers to the vector's bytes, which must outlive the decompressor.
  jpeg_mem_src(&info, jpeg.data(), jpeg.size());
  jpeg_read_header(&info, TRUE);
  // Reading the header has already filled the tables, so no pixels need decoding. The table
  // belongs to info, so the value is copied out before the destroy call.
  const int value = info.quant_tbl_ptrs[0]->quantval[0];
  jpeg_destroy_decompress(&info);
  return value;
}

TEST_F(ImageFileTest, JpegEncodingKeepsColoursDropsAlphaAndFollowsTheQuality) {
  // 8 × 8 points at 2x make the 16 × 16 pixels expected after decoding.
  const auto red = canvas(8, 8, 2);
  red->setFillColor(gfxtest::color(kRed));
  red->fillRect({0, 0, 8, 8});
  const auto image = red->makeImage();
  const auto jpeg = image->jpegData(0.7f);
  // Guards the indexing below, which would otherwise read past the end of an empty result.
  ASSERT_GT(jpeg.size(), 3u);
  EXPECT_EQ(jpeg[0], 0xff);
  EXPECT_EQ(jpeg[1], 0xd8);
  const auto decoded = Image::withData(jpeg);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->pixelWidth(), 16);
  EXPECT_EQ(decoded->pixelHeight(), 16);
  EXPECT_TRUE(near(decoded->pixelAt(8, 8), kRed, 6));

  // libjpeg's quality q scales the standard table (16 first) by (200 - 2q) %, 1 at the least.
  EXPECT_EQ(lumaDcQuantizer(jpeg), 10);
  // Quality 1 is q = 100, a factor of 0 %, so the entry is lifted to the minimum of 1. Quality 0.5
  // is q = 50, a factor of 100 %, which leaves 16. The 0.7 above gives 60 % of 16 = 9.6, rounded
  // to 10.
  EXPECT_EQ(lumaDcQuantizer(image->jpegData(1)), 1);
  EXPECT_EQ(lumaDcQuantizer(image->jpegData(0.5f)), 16);

  // JPEG has no alpha, so an untouched, fully transparent canvas comes back as opaque black.
  const auto clear = Image::withData(canvas(8, 8)->makeImage()->jpegData(0.7f));
  ASSERT_NE(clear, nullptr);
  EXPECT_TRUE(near(clear->pixelAt(4, 4), {0, 0, 0, 255}, 3));
}

TEST_F(ImageFileTest, UnreadableAndOversizedFilesGiveNoImage) {
  const auto png = imageOfPixels(1, 1, {kRed})->pngData();
  EXPECT_EQ(Image::withContentsOfFile(root / "missing.png"), nullptr);
  EXPECT_EQ(Image::withData(std::vector<std::uint8_t>{1, 2, 3, 4, 5}), nullptr);
  // A file cut short must give no image at all, not one with its lower rows missing.
  EXPECT_EQ(Image::withData(std::span(png).first(png.size() / 2)), nullptr);
  const auto jpeg = jpegOfColor(8, 8, 1, 2, 3);
  EXPECT_EQ(Image::withData(std::span(jpeg).first(40)), nullptr);

  // A header that declares a huge bitmap is refused before decoding.
  std::vector<std::uint8_t> huge = png;
  const std::uint8_t side[] = {0x00, 0x01, 0x86, 0xa0};  // 100000
  // A PNG stores the width big-endian in bytes 16 to 19 and the height in bytes 20 to 23, after
  // the signature and the first chunk's length and type.
  std::copy(std::begin(side), std::end(side), huge.begin() + 16);
  std::copy(std::begin(side), std::end(side), huge.begin() + 20);
  EXPECT_EQ(Image::withData(huge), nullptr);
  // The next two lines bracket the limit on the width: 17000 is refused and 16000 accepted.
  // libjpeg itself can encode both, so the refusal comes from the image class.
  EXPECT_EQ(Image::withData(jpegOfColor(17000, 1, 0, 0, 0)), nullptr);
  EXPECT_NE(Image::withData(jpegOfColor(16000, 1, 0, 0, 0)), nullptr);
}

TEST_F(ImageFileTest, NamedLookupPrefersTheScreenScaleAndFallsBack) {
  const auto png = imageOfPixels(2, 2, {kRed, kRed, kRed, kRed})->pngData();
  write("Kit.bundle/both.png", png);
  write("Kit.bundle/both@2x.png", png);
  write("Kit.bundle/plain.png", png);
  write("Kit.bundle/sharp@2x.png", png);
  write("Kit.bundle/photo.jpg", jpegOfColor(2, 2, 0, 0, 0));
  const Bundle bundle(root / "Kit.bundle");
  EXPECT_EQ(Image::named("both", bundle, 2)->scale(), 2);
  // There is no @3x file, so the lookup steps down to @2x.
  EXPECT_EQ(Image::named("both", bundle, 3)->scale(), 2);
  EXPECT_EQ(Image::named("both", bundle, 1)->scale(), 1);
  EXPECT_EQ(Image::named("plain", bundle, 2)->scale(), 1);
  // The fallback does not go upwards: a screen at scale 1 gets nothing when only an @2x file
  // exists.
  EXPECT_EQ(Image::named("sharp", bundle, 1), nullptr);
  EXPECT_EQ(Image::named("photo.jpg", bundle, 2)->pixelWidth(), 2);
  EXPECT_EQ(Image::named("missing", bundle, 2), nullptr);
}

TEST_F(ImageFileTest, NamedLookupPrefersTheDeviceVariantAtAnyScale) {
  // The pad's pictures are 3 pixels wide, the generic ones 2.
  const auto generic = imageOfPixels(2, 1, {kRed, kRed})->pngData();
  const auto pad = imageOfPixels(3, 1, {kBlue, kBlue, kBlue})->pngData();
  write("Kit.bundle/tv.png", generic);
  write("Kit.bundle/tv@2x.png", generic);
  write("Kit.bundle/tv~pad.png", pad);
  // The device modifier stands before the scale suffix in the file name.
  write("Kit.bundle/tv~pad@2x.png", pad);
  write("Kit.bundle/dot@2x.png", generic);
  write("Kit.bundle/dot~pad.png", pad);
  write("Kit.bundle/photo~pad.jpg", jpegOfColor(3, 1, 0, 0, 0));
  const Bundle bundle(root / "Kit.bundle");
  struct Case {
    const char* name;
    float screenScale;
    const char* modifier;
    int pixelWidth;  // 0: no image
    float scale;
  };
  const Case cases[] = {
      {"tv", 2, "~pad", 3, 2},      {"tv", 3, "~pad", 3, 2}, {"tv", 1, "~pad", 3, 1},
      {"tv", 2, "", 2, 2},          {"tv", 2, "~tv", 2, 2},  {"dot", 2, "~pad", 3, 1},
      {"dot", 2, "", 2, 2},         {"dot", 1, "", 0, 0},    {"photo.jpg", 2, "~pad", 3, 1},
      {"missing", 2, "~pad", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.name << " at " << c.screenScale << " '" << c.modifier << "'");
    const auto image = Image::named(c.name, bundle, c.screenScale, c.modifier);
    if (c.pixelWidth == 0) {
      EXPECT_EQ(image, nullptr);
      continue;
    }
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), c.pixelWidth);
    EXPECT_EQ(image->scale(), c.scale);
  }
}

// The statements run in child processes that must die with a matching message. The pixel at x = 1
// is the first one outside a 1-pixel-wide image, and the first gradient pairs one colour with two
// locations.
TEST(ImageTest, ProgrammingErrorsStop) {
  const auto image = imageOfPixels(1, 1, {kRed});
  EXPECT_DEATH(image->pixelAt(1, 0), "Pixel outside the image");
  EXPECT_DEATH(Color::pattern(nullptr), "A pattern colour needs an image");
  EXPECT_DEATH(Gradient({Color::white(1)}, {0, 1}), "one location per colour");
  EXPECT_DEATH(Gradient({Color::pattern(image)}), "cannot hold a pattern colour");
}

TEST(ImageTest, StretchableAndResizableCaps) {
  const auto image = canvas(15, 7)->makeImage();
  EXPECT_FALSE(image->isResizable());
  const auto stretchable = image->stretchable(7, 3);
  EXPECT_TRUE(stretchable->isResizable());
  // The insets are in the order top, left, bottom, right. The middle is one point, so the right
  // cap is 15 - 7 - 1 = 7 and the bottom cap 7 - 3 - 1 = 3.
  EXPECT_EQ(stretchable->capInsets(), (EdgeInsets{3, 7, 3, 7}));
  EXPECT_EQ(stretchable->leftCapWidth(), 7);
  EXPECT_EQ(stretchable->topCapHeight(), 3);
  EXPECT_EQ(stretchable->resizingMode(), ImageResizingMode::Stretch);
  EXPECT_EQ(stretchable->size(), image->size());
  // A left cap of 0 means no caps on that axis: the right inset is 0, not 15 - 0 - 1 = 14.
  EXPECT_EQ(image->stretchable(0, 3)->capInsets(), (EdgeInsets{3, 0, 3, 0}));

  const auto resizable = image->resizable({1, 2, 3, 4});
  EXPECT_EQ(resizable->resizingMode(), ImageResizingMode::Tile);
  EXPECT_EQ(resizable->capInsets(), (EdgeInsets{1, 2, 3, 4}));
  // Same address: the resizable image shares the native bitmap instead of copying the pixels.
  EXPECT_EQ(&resizable->native(), &image->native());
}

// A 5 × 5 image with 2-pixel caps: the corners, edges and centre in their own colours.
std::shared_ptr<const Image> framed() {
  constexpr Image::Pixel R = kRed, G = kGreen, B = kBlue, Y = kYellow, W = kWhite;
  return imageOfPixels(5, 5, {R, R, G, Y, Y,  //
                              R, R, G, Y, Y,  //
                              G, G, B, G, G,  //
                              W, W, G, B, B,  //
                              W, W, G, B, B});
}

TEST(ImageTest, NineSliceKeepsCapsUprightAndStretchesTheRest) {
  const auto image = framed()->resizable({2, 2, 2, 2}, ImageResizingMode::Stretch);
  auto context = canvas(11, 9);
  // The caps keep their 2 pixels, so the centre grows from 1 × 1 to 7 × 5 and covers x = 2 to 8
  // and y = 2 to 6. The corners differ in colour, so a flipped or mirrored draw would fail the
  // probes below.
  image->drawInRect(*context, {0, 0, 11, 9});
  EXPECT_EQ(probe(*context, 0, 0), kRed);
  EXPECT_EQ(probe(*context, 1, 1), kRed);
  EXPECT_EQ(probe(*context, 10, 0), kYellow);
  EXPECT_EQ(probe(*context, 0, 8), kWhite);
  EXPECT_EQ(probe(*context, 9, 7), kBlue);
  EXPECT_EQ(probe(*context, 5, 0), kGreen);
  EXPECT_EQ(probe(*context, 0, 4), kGreen);
  EXPECT_EQ(probe(*context, 3, 3), kBlue);
  EXPECT_EQ(probe(*context, 7, 5), kBlue);
  EXPECT_EQ(probe(*context, 2, 2), kBlue);
}

TEST(ImageTest, TileModeRepeatsTheMiddleAtItsNaturalSize) {
  constexpr Image::Pixel R = kRed, G = kGreen, B = kBlue;
  const auto strip = imageOfPixels(6, 1, {R, R, G, B, R, R});
  auto tiled = canvas(10, 1);
  strip->resizable({0, 2, 0, 2}, ImageResizingMode::Tile)->drawInRect(*tiled, {0, 0, 10, 1});
  auto stretched = canvas(10, 1);
  strip->resizable({0, 2, 0, 2}, ImageResizingMode::Stretch)->drawInRect(*stretched, {0, 0, 10, 1});
  // The caps leave 10 - 4 = 6 pixels, which hold three copies of the 2-pixel middle.
  const Image::Pixel tiles[] = {G, B, G, B, G, B};
  for (int x = 2; x < 8; ++x) EXPECT_EQ(probe(*tiled, x, 0), tiles[x - 2]) << x;
  // Stretched, green and blue spread over x = 2 to 7, so only the two ends of that span are
  // compared.
  EXPECT_EQ(probe(*stretched, 2, 0), kGreen);
  EXPECT_EQ(probe(*stretched, 7, 0), kBlue);
  EXPECT_EQ(probe(*tiled, 9, 0), kRed);
}

TEST(ImageTest, CapsShrinkInNarrowRectsAndAWholeCapImageStretchesItsSeam) {
  constexpr Image::Pixel R = kRed, G = kGreen, B = kBlue, Y = kYellow;
  // Caps of 2 + 2 do not fit into a width of 2, so both shrink to one pixel and neither side is
  // lost.
  auto narrow = canvas(2, 1);
  imageOfPixels(4, 1, {R, R, B, B})
      ->resizable({0, 2, 0, 2}, ImageResizingMode::Stretch)
      ->drawInRect(*narrow, {0, 0, 2, 1});
  EXPECT_EQ(probe(*narrow, 0, 0), kRed);
  EXPECT_EQ(probe(*narrow, 1, 0), kBlue);

  const auto strip = imageOfPixels(4, 1, {R, G, B, Y});
  // Caps that cover the whole image: the pixel after the left cap fills the middle.
  auto wide = canvas(8, 1);
  strip->resizable({0, 2, 0, 2}, ImageResizingMode::Stretch)->drawInRect(*wide, {0, 0, 8, 1});
  EXPECT_EQ(probe(*wide, 1, 0), kGreen);
  // The middle is 8 - 4 = 4 pixels wide. Its blue comes from source pixel 2, which is also the
  // first pixel of the right cap drawn from x = 6.
  for (int x = 2; x < 6; ++x) EXPECT_EQ(probe(*wide, x, 0), kBlue) << x;
  EXPECT_EQ(probe(*wide, 7, 0), kYellow);
}

TEST(ImageTest, NineSliceAtFractionalPositionsHasNoSeams) {
  auto solid = canvas(5, 5);
  solid->setFillColor(Color::rgba(0, 0, 1));
  solid->fillRect({0, 0, 5, 5});
  // The bitmap is blue throughout, so any other value inside the drawn area shows a gap or overlap
  // between the pieces.
  const auto image = solid->makeImage()->resizable({2, 2, 2, 2});
  struct Case {
    float scale;
    bool turned;
    // Turned pieces meet off the pixel grid, where the two partial coverages may round down.
    int tolerance;
  };
  for (const Case& c : {Case{1, false, 0}, Case{2, false, 0}, Case{1, true, 1}}) {
    auto context = canvas(9, 9, c.scale);
    if (c.turned) {
      // The shift and quarter turn send (x, y) to (9 - y, x), which maps the 9 × 9 canvas onto
      // itself, so the same pixels can be probed as without the turn.
      context->translateCTM(9, 0);
      context->rotateCTM(std::numbers::pi_v<float> / 2);
    }
    image->drawInRect(*context, {0.3f, 0.3f, 8.4f, 8.4f});
    // The rect ends at 0.3 + 8.4 = 8.7 points, so the outermost pixels are only partly covered.
    // The loops probe pixels 1 to 7 at scale 1 and 1 to 15 at scale 2, which lie fully inside.
    const int last = static_cast<int>(8 * c.scale);
    for (int y = 1; y < last; ++y) {
      for (int x = 1; x < last; ++x) {
        ASSERT_TRUE(near(probe(*context, x, y), kBlue, c.tolerance))
            << x << ", " << y << " at scale " << c.scale << (c.turned ? " turned" : "");
      }
    }
  }
}

TEST(ImageTest, ScaledImagesDrawAtTheirSizeInPoints) {
  // 4 × 4 pixels at 2x: 2 × 2 points with 1-point caps.
  constexpr Image::Pixel R = kRed, B = kBlue;
  const auto image = imageOfPixels(4, 4, {R, R, R, R, R, B, B, R, R, B, B, R, R, R, R, R}, 2);
  EXPECT_EQ(image->size(), (Size{2, 2}));
  auto context = canvas(6, 6, 2);
  // Point (1, 1) is pixel (2, 2) on the 2x canvas, and the image covers pixels 2 to 5, so (6, 6)
  // is the first one left clear.
  image->drawAtPoint(*context, {1, 1});
  EXPECT_EQ(probe(*context, 2, 2), kRed);
  EXPECT_EQ(probe(*context, 3, 3), kBlue);
  EXPECT_EQ(probe(*context, 6, 6), kClear);

  auto stretched = canvas(6, 6, 2);
  // Half a point is one pixel at 2x, so the red rim stays one pixel wide while the blue middle
  // fills pixels 1 to 10 of 12.
  image->resizable({0.5f, 0.5f, 0.5f, 0.5f})->drawInRect(*stretched, {0, 0, 6, 6});
  EXPECT_EQ(probe(*stretched, 0, 0), kRed);
  EXPECT_EQ(probe(*stretched, 6, 6), kBlue);
  EXPECT_EQ(probe(*stretched, 11, 6), kRed);
}

TEST(ImageTest, DrawInRectHonoursBlendModeAlphaAndShadow) {
  auto context = canvas(6, 6);
  context->setFillColor(Color::white(0.5f));
  context->fillRect({0, 0, 2, 2});
  const auto red = imageOfPixels(1, 1, {kRed});
  red->drawInRect(*context, {0, 0, 2, 2}, BlendMode::Multiply, 1);
  // Multiplying red by the half grey underneath gives 255 × 0.5, about 128, in the red channel and
  // 0 in the others.
  EXPECT_TRUE(near(probe(*context, 0, 0), {128, 0, 0, 255}, 1));
  red->drawInRect(*context, {2, 0, 2, 2}, BlendMode::Normal, 0.5f);
  EXPECT_TRUE(near(probe(*context, 2, 0), {255, 0, 0, 128}, 1));
  // The context's own blend mode is back afterwards.
  context->fillRect({4, 0, 1, 1});
  // The full alpha shows that the 0.5 passed to the previous draw does not linger in the context
  // either.
  EXPECT_TRUE(near(probe(*context, 4, 0), {128, 128, 128, 255}, 1));

  context->setShadow({0, 2}, 0, Color::rgba(0, 0, 1, 1));
  red->drawInRect(*context, {0, 3, 1, 1});
  EXPECT_EQ(probe(*context, 0, 3), kRed);
  // With no blur the shadow is a sharp copy moved down by 2, from row 3 to row 5.
  EXPECT_EQ(probe(*context, 0, 5), kBlue);
}

}  // namespace
}  // namespace platform
