/*
 * Tests the profile carousel: where avatars stand, how taps and drags change the selection, and
 * what the profiles-list mode hides. The fixture connects a carousel to an in-memory data source
 * and to a delegate that logs its calls as strings, so tests can compare both the calls and their
 * order. Animations advance through env.run, which lets a test look at the state midway and after
 * the end. Positions are read from the avatar views themselves.
 */
#include "ui-toolkit/side-view/VELSideViewCarouselView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/fixtures/UiTestEnvironment.h"

namespace {

using platform::Point;

// Gives the three places x 16, 264 - 112 = 152 and 264 - 56 = 208.
constexpr float kWidth = 264;

// A profile named after its id.
class TestProfile : public VELSideViewProfile {
 public:
  explicit TestProfile(const std::string& id)
      : VELSideViewProfile(id, "Name " + id, id + "@example.com", nullptr, nullptr) {}
};

class TestDataSource : public VELSideViewProfileDataSource {
 public:
  std::int32_t numberOfProfilesInSideViewContainer(platform::Responder&) override {
    return static_cast<std::int32_t>(profiles.size());
  }
  std::shared_ptr<VELSideViewProfile> sideViewContainerProfileAtIndex(platform::Responder&,
                                                                      std::int32_t index) override {
    // at() throws on an index outside the list, negative ones included, so a wrong request from
    // the carousel fails the test.
    return profiles.at(static_cast<std::size_t>(index));
  }
  std::vector<std::shared_ptr<VELSideViewProfile>> profiles;
};

class RecordingDelegate : public VELSideViewCarouselViewDelegate {
 public:
  bool carouselViewWillChangeViewMode(VELSideViewCarouselView&, std::int32_t mode) override {
    events.push_back("mode " + std::to_string(mode));
    return true;
  }
  bool carouselViewDidSelectProfile(VELSideViewCarouselView&,
                                    const std::shared_ptr<VELSideViewProfile>& profile,
                                    std::int32_t index) override {
    events.push_back("select " + profile->sideViewProfileID() + " " + std::to_string(index));
    return true;
  }
  bool carouselViewDidFinishSelectingProfile(VELSideViewCarouselView&) override {
    events.push_back("finish");
    return true;
  }
  // Shared by all calls in call order, so a missing, repeated or misplaced call changes the
  // comparison.
  std::vector<std::string> events;
};

class VELSideViewCarouselViewTest : public ::testing::Test {
 protected:
  // Appends profiles p0, p1 and so on, so a second call in one test needs the list cleared first.
  // It needs a count of at least 1, because the first profile is selected.
  void makeCarousel(int profileCount) {
    for (int index = 0; index < profileCount; ++index) {
      dataSource->profiles.push_back(std::make_shared<TestProfile>("p" + std::to_string(index)));
    }
    carousel = platform::View::make<VELSideViewCarouselView>({0, 0, kWidth, 152});
    // Connected before reloadData, which needs the profiles. The delegate is already listening
    // during the first selection, yet the tests expect no event from it.
    carousel->setDataSource(dataSource);
    carousel->setDelegate(delegate);
    carousel->reloadData();
    carousel->setSelectedProfile(dataSource->profiles.front(), false);
    carousel->layoutIfNeeded();
  }

  // Where the profile's avatar stands, when it is on the carousel.
  std::optional<Point> avatarOrigin(const std::string& id) const {
    for (const auto& subview : carousel->subviews()) {
      const auto avatar = std::dynamic_pointer_cast<VELSideViewAvatarView>(subview);
      // Skips avatars faded to alpha 0, so an empty result means absent or hidden.
      if (avatar && avatar->profile()->sideViewProfileID() == id && avatar->alpha() > 0) {
        // The expected points throughout are values of center(), not frame corners read from
        // frame().
        return avatar->center();
      }
    }
    return std::nullopt;
  }

  // Declared first, so it exists before the carousel and is destroyed after it.
  kbtest::UiTestEnvironment env;
  std::shared_ptr<TestDataSource> dataSource = std::make_shared<TestDataSource>();
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<VELSideViewCarouselView> carousel;
};

TEST_F(VELSideViewCarouselViewTest, PlacesProfilesAtTheirLocationsForAnyCount) {
  makeCarousel(3);
  EXPECT_EQ(avatarOrigin("p0"), (Point{16, 16}));
  EXPECT_EQ(avatarOrigin("p1"), (Point{kWidth - 112, 16}));
  EXPECT_EQ(avatarOrigin("p2"), (Point{kWidth - 56, 16}));
  // At this scale an avatar with a side of 64 appears 40 wide.
  EXPECT_FLOAT_EQ(carousel->carouselItemForLocation(2)->avatarView()->transform().a, 0.625f);
  // In a carousel 152 high this is y 122 and width 198; the name label sits directly above it at y
  // 102.
  EXPECT_EQ(carousel->carouselItemForLocation(1)->profileLabel()->frame(),
            (platform::Rect{16, 152 - 30, kWidth - 66, 20}));
  EXPECT_EQ(carousel->carouselItemForLocation(1)->nameLabel()->frame(),
            (platform::Rect{16, 152 - 50, kWidth - 66, 20}));
}

TEST_F(VELSideViewCarouselViewTest, TwoProfilesShowTheOtherAtTheFarPlaceAndOneCannotPan) {
  makeCarousel(2);
  // With two profiles the middle place at x 152 stays free and the other avatar goes to 208.
  EXPECT_EQ(avatarOrigin("p1"), (Point{kWidth - 56, 16}));
  EXPECT_TRUE(carousel->gestureRecognizerShouldBegin(*carousel->panRecognizer()).value());

  // Changing the list has no effect on the carousel by itself; reloadData makes it ask again.
  dataSource->profiles.pop_back();
  carousel->reloadData();
  EXPECT_EQ(avatarOrigin("p0"), (Point{16, 16}));
  EXPECT_FALSE(carousel->gestureRecognizerShouldBegin(*carousel->panRecognizer()).value());
  // Counts avatars regardless of profile, which would also catch the sole profile being shown
  // twice.
  int visibleAvatars = 0;
  for (const auto& subview : carousel->subviews()) {
    const auto avatar = std::dynamic_pointer_cast<VELSideViewAvatarView>(subview);
    if (avatar && avatar->alpha() > 0) ++visibleAvatars;
  }
  EXPECT_EQ(visibleAvatars, 1);
}

TEST_F(VELSideViewCarouselViewTest, TappingASmallAvatarRotatesTowardsItInOneAnimation) {
  makeCarousel(4);
  carousel->avatarTouched(*carousel->carouselItemForLocation(3)->avatarView());
  // The selection is reported and stored as soon as the avatar is touched, before any animation
  // time has passed.
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"select p2 2"}));
  EXPECT_EQ(carousel->selectedProfileIndex(), 2);
  // After 0.15 s the rotation is still under way; by 0.25 s the finish call must have arrived,
  // once for the whole two-step move.
  env.run(0.15);
  EXPECT_EQ(delegate->events.size(), 1U);
  env.run(0.1);
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"select p2 2", "finish"}));
  EXPECT_EQ(avatarOrigin("p2"), (Point{16, 16}));
  EXPECT_EQ(avatarOrigin("p3"), (Point{kWidth - 112, 16}));  // entered from the right
  // The order wraps around: with p2 current, p3 comes next and p0 after it, which leaves p1
  // without a place.
  EXPECT_EQ(avatarOrigin("p0"), (Point{kWidth - 56, 16}));
  EXPECT_FALSE(avatarOrigin("p1").has_value());
}

TEST_F(VELSideViewCarouselViewTest, TappingTheCurrentAvatarSelectsItAgain) {
  makeCarousel(3);
  carousel->avatarTouched(*carousel->carouselItemForLocation(1)->avatarView());
  env.run(0.3);
  // Reselecting the current profile still produces both calls, although the avatar ends where it
  // began.
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"select p0 0", "finish"}));
  EXPECT_EQ(avatarOrigin("p0"), (Point{16, 16}));
}

TEST_F(VELSideViewCarouselViewTest, DragBeyondOneStepIsRubberBanded) {
  makeCarousel(3);
  // The distance from the next place to the current one: 152 - 16 = 136 points.
  const float track = (kWidth - 112) - 16;
  carousel->handlePanBegan({110, 60});  // between the avatars: both ways
  carousel->handlePanChange(-2.5f * track);
  // Beyond one full step, progress grows with the logarithm: a drag of 2.5 tracks, or 340 points,
  // counts as about 1.92 steps.
  const float tween = 1 + std::log(2.5f);
  // The next profile passes location 1 towards its overshoot, location 0.
  const auto origin = avatarOrigin("p1");
  ASSERT_TRUE(origin.has_value());
  // The first step brings p1 to x 16, and the remaining 0.92 carries it towards -64, to about
  // -57.3.
  EXPECT_NEAR(origin->x, 16 + (tween - 1) * (-64 - 16), 0.01);
  EXPECT_TRUE(carousel->isPanning());
}

TEST_F(VELSideViewCarouselViewTest, DragDirectionDependsOnWhereItBegins) {
  makeCarousel(3);
  carousel->handlePanBegan({40, 60});  // on the current avatar: rightward only
  carousel->handlePanChange(-60);
  EXPECT_FALSE(carousel->isPanning());
  carousel->handlePanChange(60);
  EXPECT_TRUE(carousel->isPanning());
  // Ends the first drag and gives the avatars time to return, so the second one starts from rest.
  carousel->handlePanCancelled();
  env.run(0.2);

  carousel->handlePanBegan({170, 60});  // on the next avatar: leftward only
  carousel->handlePanChange(60);
  EXPECT_FALSE(carousel->isPanning());
  carousel->handlePanChange(-60);
  EXPECT_TRUE(carousel->isPanning());
}

TEST_F(VELSideViewCarouselViewTest, ReleaseCompletesOrSpringsBack) {
  struct Case {
    float stepFraction;
    float velocity;
    bool completes;
  };
  const float track = (kWidth - 112) - 16;
  // A slow leftward release at 0.6 of the track, 81.6 points, springs back, while 0.7, or 95.2
  // points, completes. After just 20.4 points the velocity decides: -800 goes with the drag and
  // completes, +800 goes against it and returns.
  for (const auto& [fraction, velocity, completes] :
       {Case{0.6f, -100, false}, Case{0.7f, -100, true}, Case{0.15f, -800, true},
        Case{0.15f, 800, false}}) {
    SCOPED_TRACE(testing::Message() << fraction << " " << velocity);
    // Profiles and events outlive each round, so both are emptied before makeCarousel appends
    // again.
    dataSource->profiles.clear();
    delegate->events.clear();
    makeCarousel(3);
    carousel->handlePanBegan({110, 60});
    carousel->handlePanChange(-fraction * track);
    carousel->handlePanEnded(velocity);
    env.run(0.11);
    // The 0.11 s above must be enough for either outcome to settle.
    EXPECT_FALSE(carousel->isPanning());
    if (completes) {
      EXPECT_EQ(delegate->events, (std::vector<std::string>{"select p1 1", "finish"}));
      EXPECT_EQ(avatarOrigin("p1"), (Point{16, 16}));
      EXPECT_EQ(avatarOrigin("p2"), (Point{kWidth - 112, 16}));
    } else {
      // Springing back reports neither a selection nor a finish.
      EXPECT_TRUE(delegate->events.empty());
      EXPECT_EQ(avatarOrigin("p0"), (Point{16, 16}));
      EXPECT_EQ(avatarOrigin("p1"), (Point{kWidth - 112, 16}));
    }
  }
}

TEST_F(VELSideViewCarouselViewTest, ProfilesListModeHidesTheSmallAvatars) {
  makeCarousel(3);
  carousel->chevronTouched();
  // Calls the handler directly, so the test does not depend on the button delivering a touch.
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"mode 1"}));
  EXPECT_EQ(carousel->viewMode(), 1);
  EXPECT_TRUE(carousel->chevronButton()->isSelected());
  EXPECT_FALSE(carousel->panRecognizer()->isEnabled());
  EXPECT_FALSE(carousel->chevronButton()->isEnabled());  // until the chevron has turned
  env.run(0.3);
  EXPECT_TRUE(carousel->chevronButton()->isEnabled());
  const auto small = carousel->carouselItemForLocation(2)->avatarView();
  EXPECT_EQ(small->alpha(), 0);
  // The hidden avatar waits at the next place, x 152, but 6 points lower than its visible position
  // at y 16.
  EXPECT_EQ(small->center(), (Point{kWidth - 112, 22}));
  EXPECT_EQ(avatarOrigin("p0"), (Point{16, 16}));
  carousel->reloadData();  // items made afresh stay hidden too
  EXPECT_EQ(carousel->carouselItemForLocation(2)->avatarView()->alpha(), 0);
  EXPECT_EQ(avatarOrigin("p0"), (Point{16, 16}));

  // The same handler switches back to mode 0, so the avatars must be visible and at y 16 again
  // once the animation has run.
  carousel->chevronTouched();
  EXPECT_EQ(delegate->events.back(), "mode 0");
  env.run(0.3);
  EXPECT_EQ(avatarOrigin("p1"), (Point{kWidth - 112, 16}));
}

}  // namespace
