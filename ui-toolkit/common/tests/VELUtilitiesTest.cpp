/*
 * Checks the toolkit's shared helpers on inputs small enough to work out by hand: image tinting,
 * right-to-left mirroring, the first responder search, idiom queries, array helpers and indented
 * descriptions. The tests that touch images, views or the screen first build a UiFixture, which
 * has to stay in scope while they run. The array and description tests work on plain values and
 * need none.
 */
#include "ui-toolkit/common/VELUtilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "ui-toolkit/common/VELArrayExtensions.h"
#include "ui-toolkit/common/VELIdiom.h"
#include "ui-toolkit/common/VELIndentedDescription.h"
#include "ui-toolkit/common/VELRTLLayout.h"
#include "ui-toolkit/common/VELResponderExtensions.h"
#include "ui-toolkit/common/tests/VELTestSupport.h"

using namespace platform;

namespace {

// 4 × 2 points at scale 1: an opaque white left half, a transparent right half.
std::shared_ptr<const Image> halfWhiteImage() {
  // The bitmap is created non-opaque, so the half that is never painted keeps alpha 0 and can show
  // whether a tint spills outside the shape.
  const auto context = GraphicsContext::createBitmap({4, 2}, false, 1);
  context->setFillColor(Color::white(1));
  context->fillRect({0, 0, 2, 2});
  return context->makeImage();
}

// Opts in to mirroring by overriding the query. A plain View doesn't implement VELRTLLayout at
// all, which is the other case the mirroring test covers.
class MirroringView : public View, public VELRTLLayout {
 public:
  bool vel_shouldRelayoutSubviewsForRTL() const override { return true; }
};

TEST(VELUtilitiesTest, MultiplyTintKeepsTheShapeAndScalesAlphaByTheColours) {
  veltest::UiFixture ui(veltest::phoneWithScale(1));
  const auto source = halfWhiteImage();
  // White multiplied by red is (1·1, 1·0, 1·0), so the left half must turn pure red.
  const auto opaque = vel_imageWithBlendMode(source, BlendMode::Multiply, Color::rgba(1, 0, 0));
  const auto translucent =
      vel_imageWithBlendMode(source, BlendMode::Multiply, Color::rgba(1, 0, 0, 0.5f));
  ASSERT_NE(opaque, nullptr);
  ASSERT_NE(translucent, nullptr);
  EXPECT_EQ(opaque->size(), source->size());
  EXPECT_EQ(opaque->pixelAt(0, 0), (Image::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(opaque->pixelAt(3, 1).alpha, 0);
  // Half of 255 is 127.5, so the tolerance of 1 accepts rounding either way. Red must still read
  // 255 below: only alpha carries the tint's translucency.
  EXPECT_NEAR(translucent->pixelAt(0, 0).alpha, 128, 1);
  EXPECT_EQ(translucent->pixelAt(0, 0).red, 255);
  EXPECT_EQ(translucent->pixelAt(3, 1).alpha, 0);
  // A null source is passed through as null.
  EXPECT_EQ(vel_imageWithBlendMode(nullptr, BlendMode::Multiply, Color::black()), nullptr);
}

TEST(VELUtilitiesTest, TintAndAlphaKeepTheImageUprightAndItsCaps) {
  veltest::UiFixture ui(veltest::phoneWithScale(1));
  // One-point caps at the left and right; the tinted copy has to carry them and the stretch mode
  // over.
  const auto capped = halfWhiteImage()->resizable({0, 1, 0, 1}, ImageResizingMode::Stretch);
  const auto tinted = vel_imageWithBlendMode(capped, BlendMode::Normal, Color::rgba(0, 0, 1));
  ASSERT_NE(tinted, nullptr);
  EXPECT_EQ(tinted->capInsets(), EdgeInsets(0, 1, 0, 1));
  EXPECT_EQ(tinted->resizingMode(), ImageResizingMode::Stretch);
  // With Normal an opaque tint replaces the white completely, where Multiply would have combined
  // the two.
  EXPECT_EQ(tinted->pixelAt(0, 0), (Image::Pixel{0, 0, 255, 255}));

  const auto faded = VELUtilities::imageByApplyingAlpha(0.25f, halfWhiteImage());
  ASSERT_NE(faded, nullptr);
  EXPECT_EQ(faded->size(), Size(4, 2));
  // A quarter of 255 is 63.75, hence 64 give or take 1.
  EXPECT_NEAR(faded->pixelAt(1, 0).alpha, 64, 1);
  EXPECT_EQ(faded->pixelAt(2, 0).alpha, 0);
  EXPECT_FALSE(faded->isResizable());
}

TEST(VELUtilitiesTest, RightToLeftMirroringOnlyForViewsThatAskForIt) {
  veltest::UiFixture ui;
  const auto mirroring = View::make<MirroringView>({0, 0, 300, 50});
  auto label = View::make<Label>({10, 5, 100, 20});
  auto centred = View::make<Label>({200, 5, 50, 20});
  centred->setTextAlignment(TextAlignment::Center);
  auto field = View::make<TextField>({120, 5, 60, 20});
  for (const auto& view : std::vector<std::shared_ptr<View>>{label, centred, field}) {
    mirroring->addSubview(view);
  }
  // Each child's new x is the parent's width minus its old x minus its width. The label goes to
  // 300 - 10 - 100 = 190 and the centred label to 300 - 200 - 50 = 50. The field lands on 300 -
  // 120 - 60 = 120, where it began, so only its alignment shows that it was handled.
  vel_relayoutSubviewsForRTL(*mirroring);
  EXPECT_EQ(label->frame(), Rect(190, 5, 100, 20));
  EXPECT_EQ(centred->frame(), Rect(50, 5, 50, 20));
  EXPECT_EQ(field->frame(), Rect(120, 5, 60, 20));
  EXPECT_EQ(label->textAlignment(), TextAlignment::Right);
  EXPECT_EQ(field->textAlignment(), TextAlignment::Right);
  EXPECT_EQ(centred->textAlignment(), TextAlignment::Center);
  // Flipping is separate from the relayout above: it changes the view's own transform and not the
  // frames of its children.
  vel_flipViewForRTL(*mirroring);
  EXPECT_EQ(mirroring->transform(), AffineTransform::scale(-1, 1));

  // Both helpers must leave a view that doesn't opt in, and its children, exactly as they were.
  const auto plain = View::make({0, 0, 300, 50});
  auto other = View::make<Label>({10, 5, 100, 20});
  plain->addSubview(other);
  vel_relayoutSubviewsForRTL(*plain);
  vel_flipViewForRTL(*plain);
  EXPECT_EQ(other->frame(), Rect(10, 5, 100, 20));
  EXPECT_EQ(other->textAlignment(), TextAlignment::Left);
  EXPECT_EQ(plain->transform(), AffineTransform::identity());
}

TEST(VELUtilitiesTest, FirstResponderIsFoundOnlyInsideTheView) {
  veltest::UiFixture ui;
  const auto container = View::make({0, 0, 320, 200});
  const auto elsewhere = View::make({0, 200, 320, 200});
  ui.window->addSubview(container);
  ui.window->addSubview(elsewhere);
  auto field = View::make<TextField>({10, 10, 200, 30});
  container->addSubview(field);
  // The field is in the tree but not focused yet, so being able to take focus isn't enough to be
  // found.
  EXPECT_EQ(vel_findFirstResponder(*container), nullptr);
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_EQ(vel_firstResponder(), field);
  EXPECT_EQ(vel_findFirstResponder(*container), field);
  // The search includes the view it starts from, not just its descendants.
  EXPECT_EQ(vel_findFirstResponder(*field), field);
  EXPECT_EQ(vel_findFirstResponder(*elsewhere), nullptr);
  field->resignFirstResponder();
}

TEST(VELUtilitiesTest, IdiomAnswersFollowTheMainScreen) {
  {
    // The inner scope destroys the phone environment before the pad one is built, so the two main
    // screens never coexist.
    veltest::UiFixture phone;
    EXPECT_TRUE(VELIsPhoneIdiom());
    EXPECT_FALSE(VELIsPadIdiom());
  }
  veltest::UiFixture pad(PlatformProfile::pad());
  EXPECT_TRUE(VELIsPadIdiom());
  EXPECT_FALSE(VELIsPhoneIdiom());
}

TEST(VELArrayExtensionsTest, TestsFiltersMapsAndKeyedSorts) {
  const std::vector<int> empty;
  const auto alwaysTrue = [](int, std::size_t, bool*) { return true; };
  // With no elements, "all" holds and "any" doesn't, even for a test that would accept everything.
  EXPECT_TRUE(vel_allObjectsPassTest(empty, alwaysTrue));
  EXPECT_FALSE(vel_anyObjectPassesTest(empty, alwaysTrue));

  const std::vector<int> numbers{3, 8, 5, 12};
  EXPECT_TRUE(vel_anyObjectPassesTest(numbers, [](int n, std::size_t, bool*) { return n > 10; }));
  // The first element already fails, since 3 > 3 is false.
  EXPECT_FALSE(vel_allObjectsPassTest(numbers, [](int n, std::size_t, bool*) { return n > 3; }));
  // A test that stops before any element fails leaves the answer at "all passed".
  int seen = 0;
  EXPECT_TRUE(vel_allObjectsPassTest(numbers, [&](int n, std::size_t, bool* stop) {
    ++seen;
    *stop = true;
    return n == 3;
  }));
  // One call proves that the stop flag was obeyed: 8 would have failed n == 3 and turned the
  // answer to false.
  EXPECT_EQ(seen, 1);

  EXPECT_EQ(vel_filteredArrayUsingPredicate(
                numbers, [](int n, std::size_t index) { return index > 0 && n % 2 == 0; }),
            (std::vector<int>{8, 12}));
  EXPECT_EQ(vel_arrayByMappingObjects(numbers, [](int n) { return std::to_string(n); }),
            (std::vector<std::string>{"3", "8", "5", "12"}));
  // The receiver holds the keys; the argument is reordered; equal keys keep their order.
  const std::vector<std::string> names{"c", "h", "e", "l"};
  const std::vector<int> keys{3, 1, 3, 0};
  // The keys pair up as c=3, h=1, e=3, l=0. Sorted, they run 0, 1, 3, 3, and c stays ahead of e
  // because it came first.
  EXPECT_EQ(vel_sortArray(keys, names, [](int a, int b) { return a - b; }),
            (std::vector<std::string>{"l", "h", "c", "e"}));
}

// Stands for a type that describes itself in several lines; the line after the break is the one
// that must be indented.
struct Described {
  std::string description() const { return "one\ntwo"; }
};

TEST(VELIndentedDescriptionTest, NestedListingsIndentEveryLevel) {
  // The opening line is never indented, since it follows whatever the caller has already written.
  // Elements get four spaces and the closing bracket two; one level deeper these become six and
  // four.
  EXPECT_EQ(VELIndentedDescription(std::vector<std::string>{"a", "b"}), "[\n    a,\n    b,\n  ]");
  EXPECT_EQ(VELIndentedDescription(Described{}), "one\n  two");
  EXPECT_EQ(VELIndentedDescription(std::vector<std::vector<std::string>>{{"x"}}),
            "[\n    [\n      x,\n    ],\n  ]");
  EXPECT_EQ(VELIndentedDescription(std::vector<std::string>{}), "[\n  ]");
}

}  // namespace
