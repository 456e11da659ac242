#include <gtest/gtest.h>

#include <string>

#include "loom/LMCore.h"
#include "platform/gfx/Image.h"
#include "tests/fixtures/StretchableImageCheck.h"
#include "ui-toolkit/common/VELResources.h"

namespace {

std::shared_ptr<const platform::Image> bundleImage(const std::string& fileName) {
  return platform::Image::withContentsOfFile(VELResources::sharedInstance()->bundlePathWithName(
      "VeltraKitUINavigation.bundle/" + fileName));
}

// The header stretches these at their midpoint: the floating card over the container grown by
// the caps, the button backgrounds to the buttons' size. Their corners must stay in the caps.
TEST(VELUINavigationImagesTest, MidpointStretchedImagesStretchOnlyTheirFlatMiddle) {
  for (const std::string name : {"navbar_floating", "navbar_button", "navbar_button_highlighted"}) {
    for (const std::string suffix : {".png", "@2x.png"}) {
      SCOPED_TRACE(name + suffix);
      const auto image = LMMidpointStretchableImage(bundleImage(name + suffix));
      ASSERT_NE(image, nullptr);
      EXPECT_LE(kbtest::stretchSeamDifference(*image), 2);
    }
  }
}

}  // namespace
