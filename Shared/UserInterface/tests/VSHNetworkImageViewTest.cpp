/*
 * Checks how the image view follows its network image, with no network involved. A hand-driven
 * image subclass counts the fetches the view asks for and, when a test calls finish, stores the
 * result and posts the success or failure notification the view listens for. The tests then read
 * the view's alpha, image, spinner and delegate calls. The fixture puts the view into a window
 * before it creates the driver that supplies taps and waits out the fade.
 */
#include "Shared/UserInterface/VSHNetworkImageView.h"

#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/UiTestEnvironment.h"

namespace {

using platform::Image;

// Each call makes a new object, and the tests compare shared pointers, so equality means the very
// same image and not one of equal size.
std::shared_ptr<const Image> picture(float width, float height) {
  return platform::GraphicsContext::createBitmap({width, height}, true, 1)->makeImage();
}

// A network image whose fetches the test finishes by hand.
class ManualNetworkImage : public VSHNetworkImage {
 public:
  ManualNetworkImage()
      : VSHNetworkImage(Private{}, std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt,
                        std::nullopt) {}
  std::shared_ptr<const Image> thumbnail() override { return held; }
  // Reports a started fetch but does nothing further, so the view stays in its loading state until
  // finish is called.
  bool fetchThumbnail() override {
    ++fetches;
    return true;
  }
  // The result is stored before the post, because the view asks for the thumbnail while it handles
  // the news. Passing null plays a failed fetch. The sender is cast to the base class so that its
  // address is that of the VSHNetworkImage.
  void finish(std::shared_ptr<const Image> image) {
    held = image;
    platform::NotificationCenter::defaultCenter().post(
        image ? kVSHNetworkImageThumbnailFetchDidSucceed : kVSHNetworkImageThumbnailFetchDidFail,
        static_cast<const VSHNetworkImage*>(this));
  }

  std::shared_ptr<const Image> held;
  int fetches = 0;
};

class CountingDelegate : public VSHNetworkImageViewDelegate {
 public:
  void networkImageViewDidSelect(VSHNetworkImageView&) override { ++selections; }
  int selections = 0;
};

class NetworkImageViewTest : public ::testing::Test, public kbtest::UiWindowTestEnvironment {
 protected:
  NetworkImageViewTest() {
    view = platform::View::make<VSHNetworkImageView>({20, 20, 100, 80});
    window->addSubview(view);
    driver.emplace();
  }
  // The driver goes first, while the view and the window still exist.
  ~NetworkImageViewTest() override { driver.reset(); }

  std::shared_ptr<VSHNetworkImageView> view;
  std::shared_ptr<ManualNetworkImage> image = std::make_shared<ManualNetworkImage>();
  std::shared_ptr<const Image> placeholder = picture(10, 10);
  std::optional<platform::UiDriver> driver;
};

TEST_F(NetworkImageViewTest, StartsEmptyWithItsBorderAndFit) {
  EXPECT_EQ(view->imageView()->alpha(), 0);
  EXPECT_EQ(view->borderWidth(), 1);
  EXPECT_EQ(view->borderColor(), platform::Color::white(0, 0.15f));
  EXPECT_EQ(view->imageView()->contentMode(), platform::ViewContentMode::ScaleAspectFit);
  EXPECT_TRUE(view->clipsToBounds());
  EXPECT_TRUE(view->highlightOverlay()->isHidden());
}

TEST_F(NetworkImageViewTest, LoadsTheThumbnailWithSpinnerThenFadesItIn) {
  view->setDefaultImage(placeholder);
  view->setNetworkImage(image);
  EXPECT_EQ(image->fetches, 1);
  EXPECT_TRUE(view->isFetching());
  EXPECT_TRUE(view->activityIndicator()->isAnimating());
  EXPECT_EQ(view->imageView()->alpha(), 0);  // the default image only when asked
  view->setShowDefaultImageWhileLoading(true);
  EXPECT_EQ(view->imageView()->alpha(), 1);
  EXPECT_EQ(view->imageView()->image(), placeholder);

  // Setting the same image again must not start a second fetch, even though the first is still
  // running.
  view->setNetworkImage(image);  // the same: nothing new
  EXPECT_EQ(image->fetches, 1);

  const auto thumb = picture(40, 30);
  image->finish(thumb);
  EXPECT_FALSE(view->isFetching());
  EXPECT_FALSE(view->activityIndicator()->isAnimating());
  EXPECT_EQ(view->imageView()->image(), thumb);
  // The image is swapped at once but its alpha is animated, so full opacity is checked only after
  // the fade time.
  driver->wait(VSHNetworkImageView::kFadeDuration);
  EXPECT_EQ(view->imageView()->alpha(), 1);

  view->layoutIfNeeded();
  // The spinner is centred in the view's own coordinates: a 100x80 frame gives (50, 40), whatever
  // its origin of (20, 20).
  EXPECT_EQ(view->activityIndicator()->center(), (platform::Point{50, 40}));
}

// The first round has no default image, so a failure leaves the view blank. The second has one,
// which then takes the place of the missing thumbnail.
TEST_F(NetworkImageViewTest, FailedFetchShowsTheDefaultImageOrNothing) {
  view->setNetworkImage(image);
  image->finish(nullptr);
  EXPECT_EQ(view->imageView()->alpha(), 0);
  EXPECT_FALSE(view->activityIndicator()->isAnimating());

  auto other = std::make_shared<ManualNetworkImage>();
  view->setDefaultImage(placeholder);
  view->setNetworkImage(other);
  other->finish(nullptr);
  EXPECT_EQ(view->imageView()->image(), placeholder);
  EXPECT_EQ(view->imageView()->alpha(), 1);
  // The old image's news no longer reaches the view.
  image->finish(picture(5, 5));
  EXPECT_EQ(view->imageView()->image(), placeholder);
}

// The thumbnail is in place before the image is set, so no fetch is needed. Alpha is already 1
// without waiting on the driver, which shows that no fade ran.
TEST_F(NetworkImageViewTest, HeldThumbnailShowsAtOnceWithoutFetchOrFadeWhenNotAnimatedForCache) {
  image->held = picture(8, 8);
  view->setAnimatedWhenCached(false);
  view->setNetworkImage(image);
  EXPECT_EQ(image->fetches, 0);
  EXPECT_FALSE(view->activityIndicator()->isAnimating());
  EXPECT_EQ(view->imageView()->alpha(), 1);
  EXPECT_EQ(view->imageView()->image(), image->held);

  // A default image set now replaces it on screen.
  view->setDefaultImage(placeholder);
  EXPECT_EQ(view->imageView()->image(), placeholder);
}

// Interaction needs both a delegate and a shown image: it is off with the delegate alone, on once
// the thumbnail arrives, and off again when the delegate is removed.
TEST_F(NetworkImageViewTest, TapsReachTheDelegateOnlyWhenSomethingIsShown) {
  const auto delegate = std::make_shared<CountingDelegate>();
  view->setDelegate(delegate);
  EXPECT_FALSE(view->isUserInteractionEnabled());
  driver->tap(*view);
  EXPECT_EQ(delegate->selections, 0);

  view->setNetworkImage(image);
  image->finish(picture(4, 4));
  EXPECT_TRUE(view->isUserInteractionEnabled());
  driver->tap(*view);
  EXPECT_EQ(delegate->selections, 1);

  view->setHighlighted(true);
  EXPECT_FALSE(view->highlightOverlay()->isHidden());
  view->setHighlighted(false);
  EXPECT_TRUE(view->highlightOverlay()->isHidden());

  view->setDelegate({});
  EXPECT_FALSE(view->isUserInteractionEnabled());
}

// Without a network image the answer is the view's bounds, 100x80. With one whose thumbnail has
// not arrived, its maximum thumbnail size of 60x45 wins over the 10x10 bounds.
TEST_F(NetworkImageViewTest, FittingSizeComesFromTheImageTheThumbnailLimitOrTheBounds) {
  EXPECT_EQ(view->sizeThatFits({0, 0}), (platform::Size{100, 80}));
  image->setMaxThumbnailSize({60, 45});
  const auto made = VSHNetworkImageView::makeWithNetworkImage({0, 0, 10, 10}, image);
  EXPECT_EQ(made->networkImage(), image);
  // The factory alone set off this fetch, as setNetworkImage would.
  EXPECT_EQ(image->fetches, 1);
  EXPECT_EQ(made->sizeThatFits({0, 0}), (platform::Size{60, 45}));
}

}  // namespace
