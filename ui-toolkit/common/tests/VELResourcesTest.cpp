/*
 * Checks how shared images, strings, fonts and paddings are looked up. The lookup tests write
 * small pictures into a temporary directory and read them back through a resources object based
 * there, using the image's scale to tell which file was chosen. The other tests use the shared
 * instance and the real library bundles. Screen scale and device idiom come from the fixture alive
 * at the moment, so the tests change them by building another one.
 */
#include "ui-toolkit/common/VELResources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "loom/Loom.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Control.h"
#include "tests/fixtures/ScopedTemporaryDirectory.h"
#include "ui-toolkit/common/tests/VELTestSupport.h"

using namespace platform;

namespace {

// Writes a red picture of 4 by 4 points, which at scale 3 is 12 by 12 pixels. The missing
// directories are made first, since opening the stream would not create them. The stream is a
// temporary, so the file is flushed and closed before the function returns.
void writePng(const std::filesystem::path& path, float scale) {
  const auto context = GraphicsContext::createBitmap({4, 4}, false, scale);
  context->setFillColor(Color::rgba(1, 0, 0));
  context->fillRect({0, 0, 4, 4});
  const auto bytes = context->makeImage()->pngData();
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

TEST(VELResourcesTest, ImageLookupTriesTheScaleSuffixesFromTheScreenScaleDown) {
  struct Case {
    float screenScale;
    std::vector<int> filesPresent;  // 1 = plain, 2 = "@2x", 3 = "@3x"
    float expectedScale;            // 0 = no image
  };
  // The search starts at the screen's scale and goes down, never up. Scale 3 with just the plain
  // and @2x files gives 2, while scale 1 with only an @2x file gives no image.
  const std::vector<Case> cases{
      {2, {1}, 1},       {2, {1, 2, 3}, 2}, {3, {1, 2, 3}, 3}, {3, {1, 2}, 2},
      {1, {1, 2, 3}, 1}, {3, {3}, 3},       {1, {2}, 0},       {2, {}, 0},
  };
  for (const auto& c : cases) {
    // Each case gets its own screen and an empty directory, so no file from an earlier case can be
    // found.
    veltest::UiFixture ui(veltest::phoneWithScale(c.screenScale));
    const kbtest::ScopedTemporaryDirectory base("vel-test-");
    const auto bundleDirectory = base.path() / "VeltraKitTest.bundle";
    for (const int scale : c.filesPresent) {
      const std::string suffix = scale == 1 ? ".png" : "@" + std::to_string(scale) + "x.png";
      writePng(bundleDirectory / ("dot" + suffix), static_cast<float>(scale));
    }
    const VELResources resources{Bundle(base.path())};
    const auto image = resources.imageWithResourceName("dot", std::string("VeltraKitTest.bundle"));
    SCOPED_TRACE(testing::Message() << "screen scale " << c.screenScale);
    if (c.expectedScale == 0) {
      EXPECT_EQ(image, nullptr);
    } else {
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->scale(), c.expectedScale);
      // The size stays 4 by 4 points at every scale, because just the number of pixels differs.
      EXPECT_EQ(image->size(), Size(4, 4));
    }
  }
}

TEST(VELResourcesTest, WithoutABundleNameTheBaseBundleNamesTheImage) {
  veltest::UiFixture ui;
  const kbtest::ScopedTemporaryDirectory base("vel-test-");
  writePng(base.path() / "dot@2x.png", 2);
  const VELResources resources{Bundle(base.path())};
  const auto image = resources.imageWithResourceName("dot", std::nullopt);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->scale(), 2);
  // The library bundles are not searched without a name.
  EXPECT_EQ(resources.imageWithResourceName("checkbox", std::nullopt), nullptr);
}

TEST(VELResourcesTest, WithoutABundleNameATabletTakesTheImageDrawnForIt) {
  const kbtest::ScopedTemporaryDirectory base("vel-test-");
  // The generic picture has scale 2 and the tablet's scale 1, so the scale alone tells which file
  // was taken.
  writePng(base.path() / "dot@2x.png", 2);
  writePng(base.path() / "dot~pad.png", 1);
  writePng(base.path() / "VeltraKitTest.bundle/dot@2x.png", 2);
  writePng(base.path() / "VeltraKitTest.bundle/dot~pad.png", 1);
  // Built before either fixture and used under both, so the idiom must be read at each lookup and
  // not when the object is made.
  const VELResources resources{Bundle(base.path())};
  const std::optional<std::string> library("VeltraKitTest.bundle");
  {
    veltest::UiFixture phone;
    EXPECT_EQ(resources.imageWithResourceName("dot", std::nullopt)->scale(), 2);
  }
  {
    veltest::UiFixture pad(PlatformProfile::pad());
    // The tablet's own picture, though the generic one is sharper.
    EXPECT_EQ(resources.imageWithResourceName("dot", std::nullopt)->scale(), 1);
    // A library bundle's images are looked up by scale alone.
    EXPECT_EQ(resources.imageWithResourceName("dot", library)->scale(), 2);
  }
}

TEST(VELResourcesTest, StateImagesServeOnlyTheirTwoStates) {
  veltest::UiFixture ui;
  const auto resources = VELResources::sharedInstance();
  const auto checked = resources->checkboxImageForState(ControlStateSelected);
  const auto unchecked = resources->checkboxImageForState(ControlStateNormal);
  ASSERT_NE(checked, nullptr);
  ASSERT_NE(unchecked, nullptr);
  // The checked box is filled in the middle, the empty one is not.
  const int middle = checked->pixelWidth() / 2;
  EXPECT_GT(checked->pixelAt(middle, 2).alpha, 200);
  EXPECT_EQ(unchecked->pixelAt(middle, middle).alpha, 0);
  // Highlighted counts when it is combined with selected, but highlighted or disabled alone has no
  // checkbox image, and callers must be ready for null.
  EXPECT_NE(resources->checkboxImageForState(ControlStateHighlighted | ControlStateSelected),
            nullptr);
  EXPECT_EQ(resources->checkboxImageForState(ControlStateHighlighted), nullptr);
  EXPECT_EQ(resources->checkboxImageForState(ControlStateDisabled), nullptr);

  using Method = VELResources::StateImageMethod;
  // The four methods have the same signature, so one loop of member pointers holds them to the
  // same rules.
  for (const Method method : {&VELResources::blueButtonBackgroundImageForState,
                              &VELResources::redButtonBackgroundImageForState,
                              &VELResources::lightButtonBackgroundImageForState,
                              &VELResources::darkButtonBackgroundImageForState}) {
    for (const std::uint32_t state : {0u, 1u, 5u}) {
      const auto image = (*resources.*method)(state);
      ASSERT_NE(image, nullptr) << "state " << state;
      EXPECT_TRUE(image->isResizable());
      // The caps keep the corners unstretched while the middle fills a button of another size.
      EXPECT_EQ(image->capInsets(), EdgeInsets(5, 4, 5, 4));
      EXPECT_EQ(image->resizingMode(), ImageResizingMode::Stretch);
    }
    // A button has no picture for the disabled state or for selected by itself; these give null
    // rather than the normal image.
    EXPECT_EQ((*resources.*method)(ControlStateDisabled), nullptr);
    EXPECT_EQ((*resources.*method)(ControlStateSelected), nullptr);
  }
}

TEST(VELResourcesTest, EveryCoreImageIsShippedAndTreatedAsDocumented) {
  veltest::UiFixture ui;
  const auto resources = VELResources::sharedInstance();
  for (const auto& image :
       {resources->backgroundTileImage(), resources->cellDividerImage(),
        resources->cellDisclosureAccessoryImage(), resources->checkmarkImage()}) {
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_FALSE(image->isResizable());
  }
  const auto divider = resources->fadedVerticalDividerImage();
  ASSERT_NE(divider, nullptr);
  // The cap keeps the top 10 points as drawn when the divider is stretched to a taller row.
  EXPECT_EQ(divider->topCapHeight(), 10);
  ASSERT_NE(resources->cellBackgroundSelectedDarkImage(), nullptr);
  EXPECT_TRUE(resources->cellBackgroundSelectedDarkImage()->isResizable());
}

TEST(VELResourcesTest, StringsComeFromTheLibraryTableNamedAfterTheBundle) {
  veltest::UiFixture ui;
  const auto resources = VELResources::sharedInstance();
  EXPECT_EQ(resources->coreStringForID(VELResources::CoreStringAccessibilityNavigateBack), "Back");
  EXPECT_EQ(resources->accessibilityNavigateBackString(), "Back");
  // A missing key comes back as the key itself, whereas a missing bundle gives no value at all, so
  // a caller can tell the two apart.
  EXPECT_EQ(resources->stringForKey("NoSuchKey", VELResources::kCoreBundleName), "NoSuchKey");
  EXPECT_EQ(
      resources->stringForKey("VeltraKitCoreAccessibilityNavigateBack", "VeltraKitMissing.bundle"),
      std::nullopt);
}

TEST(VELResourcesTest, HighlightedStripsAreCachedByWholeHeight) {
  veltest::UiFixture ui;
  // Drops the shared cache so that a strip drawn by another test cannot answer here. The checks
  // below read the cache again, by which time a new one is in place.
  Loom::setImageMemoryCache(nullptr);
  const auto resources = VELResources::sharedInstance();
  const auto strip = resources->highlightedBackgroundForHeight(44.0f);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->size(), Size(1, 44));
  EXPECT_EQ(strip->pixelAt(0, 10), (Image::Pixel{224, 224, 224, 255}));
  // The height is cut to whole points before the lookup, so 44.7 shares the strip and the cache
  // name of 44, while 45 gets its own.
  EXPECT_EQ(resources->highlightedBackgroundForHeight(44.7f), strip);
  EXPECT_NE(resources->highlightedBackgroundForHeight(45.0f), strip);
  EXPECT_TRUE(
      Loom::imageMemoryCache()->containsObjectWithName("highlightedBackgroundForHeight:44"));
  // Too thin to draw: nothing to cache.
  EXPECT_EQ(resources->highlightedBackgroundForHeight(0), nullptr);
  EXPECT_FALSE(
      Loom::imageMemoryCache()->containsObjectWithName("highlightedBackgroundForHeight:0"));
}

// The test library runs the failing call in a child process, so the abort does not end this run.
// The suite's name ends in DeathTest, which makes the library run it ahead of the ordinary suites.
TEST(VELResourcesDeathTest, AnUnknownStringIdIsAProgrammingError) {
  veltest::UiFixture ui;
  EXPECT_DEATH(VELResources::sharedInstance()->coreStringForID(1), "not a string id");
}

TEST(VELResourcesTest, FontsFallBackToTheSystemFontAndPaddingFollowsTheIdiom) {
  // Taken before any fixture exists, and then asked under a phone and a tablet, so the padding
  // must follow the current idiom on each call.
  const auto resources = VELResources::sharedInstance();
  // A face that cannot be found gives the system font at the requested size, so the caller always
  // has a usable font.
  EXPECT_EQ(VELResources::fontWithName("NoSuchFace", 13), Font::systemFont(13));
  // Dereferencing requires the named face to be present; this pins down the real face and not the
  // fallback.
  EXPECT_EQ(resources->actionButtonFont(), *Font::withName("HelveticaNeue-Bold", 14));
  EXPECT_EQ(resources->cardHeaderFont(), *Font::withName("HelveticaNeue-Light", 20));
  {
    veltest::UiFixture phone;
    EXPECT_EQ(resources->cardContentPadding(), EdgeInsets(15, 15, 15, 15));
  }
  {
    veltest::UiFixture pad(PlatformProfile::pad());
    EXPECT_EQ(resources->cardContentPadding(), EdgeInsets(20, 20, 20, 20));
  }
}

}  // namespace
