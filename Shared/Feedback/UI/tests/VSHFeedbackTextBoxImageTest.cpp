#include <gtest/gtest.h>

#include "Shared/Feedback/UI/VSHFeedbackCrashReportViewController.h"
#include "Shared/Feedback/UI/tests/FeedbackScreenTestSupport.h"
#include "platform/core/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "tests/fixtures/StretchableImageCheck.h"

namespace {

// Over the feedback resources that the app carries, where the picture is.
class TextBoxImageTest : public feedbackuitest::FeedbackScreenFixture {
 protected:
  TextBoxImageTest() {
    VSHFeedback::sharedInstance()->setResources(
        platform::Bundle::main().libraryBundle("FeedbackResources"));
  }
};

// The crash report's text boxes stretch their picture at its middle column and row 25 of 31,
// at every screen scale: the corners and the rim stay whole however large the box.
TEST_F(TextBoxImageTest, TheBoxPictureStretchesOnlyItsFlatMiddleAtEveryScale) {
  for (const float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    auto profile = platform::PlatformProfile::phone();
    profile.scale = scale;
    platform::Screen::setMain(std::make_shared<platform::Screen>(profile));
    auto screen = std::make_shared<VSHFeedbackCrashReportViewController>();
    screen->view();
    const auto& box = screen->feedbackView();
    ASSERT_FALSE(box->subviews().empty());
    const auto background = std::dynamic_pointer_cast<platform::ImageView>(box->subviews().front());
    ASSERT_TRUE(background && background->image());
    const auto& image = *background->image();
    EXPECT_EQ(image.scale(), scale);
    EXPECT_EQ(image.capInsets().top, 25);
    EXPECT_LE(kbtest::stretchSeamDifference(image), 2);
  }
}

}  // namespace
