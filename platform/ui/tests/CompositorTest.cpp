/*
 * Checks what the compositor draws and which part of the screen it reports as redrawn. The fixture
 * builds a window with a shadowed card, a text label, a clipped disc and a masked view; tests
 * change that tree, call renderFrame and look at the returned damage and at the pixels of image().
 * Damage is in points while pixels are indexed at the frame's scale, hence the factor 2 in many
 * lookups. Most tests first render until a frame reports no damage, so that later damage can be
 * put down to one change.
 */
#include "platform/ui/Compositor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <string_view>
#include <utility>
#include <vector>

#include "ImageTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/text/PangoTextEngine.h"
#include "platform/text/StringDrawing.h"
#include "platform/text/TextEngine.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/DisplayDamage.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

class TextLineViewClass final : public ViewClass {
 public:
  static const TextLineViewClass& shared() {
    static const TextLineViewClass metadata;
    return metadata;
  }
  std::string_view name() const override { return "TextLineView"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
  // True because drawRect below paints the text itself.
  bool drawsContent() const override { return true; }
};

// Draws one line of text: the drawRect path of the compositor.
class TextLineView : public View {
 public:
  const ViewClass& metadata() const override { return TextLineViewClass::shared(); }
  // Storing the string alone would leave the old drawing in place; setNeedsDisplay is what makes
  // the next frame report the label's area as damage.
  void setText(std::string text) {
    text_ = std::move(text);
    setNeedsDisplay();
  }
  // Needs a context on the stack, as the current one is dereferenced at once. The text starts at
  // {4, 2} in the view's own coordinates, whatever rectangle is passed in.
  void drawRect(const Rect&) override {
    drawAtPoint(*GraphicsContextStack::currentContext(), text_, {4, 2},
                *Font::withName("HelveticaNeue-Medium", 17), Color::rgba(0.1f, 0.1f, 0.3f));
  }

 private:
  std::string text_;
};

class CompositorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = Window::make(screen_);
    window_->setBackgroundColor(Color::white(0.93f));
    // Spans y 60 to 240 in the window and is centered at {160, 150}. The pixel positions and
    // damage rectangles in the tests are worked out from this frame, so moving the card means
    // redoing them.
    card_ = View::make({30, 60, 260, 180});
    card_->setBackgroundColor(Color::white(1));
    card_->layer().setCornerRadius(12);
    card_->layer().setShadowOpacity(0.5f);
    card_->layer().setShadowRadius(8);
    card_->layer().setShadowOffset({0, 4});
    window_->addSubview(card_);

    // In window coordinates the label lies at {30 + 16, 60 + 16} = {46, 76}, the origin of the
    // damage expected when its text changes.
    label_ = View::make<TextLineView>({16, 16, 228, 28});
    label_->setText("Living Room");
    card_->addSubview(label_);

    // A disc masked to a rounded square, inside a clipping, rounded view.
    auto clip = View::make({16, 60, 100, 100});
    clip->setBackgroundColor(Color::rgba(0.2f, 0.5f, 0.9f));
    clip->layer().setCornerRadius(20);
    clip->setClipsToBounds(true);
    card_->addSubview(clip);
    auto disc = ShapeLayer::create();
    Path circle;
    // Starts 20 points outside the clip view's top left corner, so both the clipping and the
    // rounded corner cut into the disc.
    circle.addEllipse({-20, -20, 100, 100});
    disc->setPath(circle);
    disc->setFillColor(Color::rgba(0.95f, 0.6f, 0.1f));
    clip->layer().addSublayer(disc);

    auto masked = View::make({140, 60, 100, 100});
    masked->setBackgroundColor(Color::rgba(0.1f, 0.7f, 0.3f));
    auto mask = ShapeLayer::create();
    Path triangle;
    // The apex is at the middle of the top edge and the base runs along the bottom, so both upper
    // corners are masked out. At y = 4 only x 48 to 52 is covered.
    triangle.moveTo({50, 0});
    triangle.addLineTo({100, 100});
    triangle.addLineTo({0, 100});
    triangle.closeSubpath();
    mask->setPath(triangle);
    masked->layer().setMask(mask);
    card_->addSubview(masked);
    window_->makeKeyAndVisible();
  }

  // A square below the card that shows only through its mask, the square's left half; it lies
  // in a holder as large as the window.
  std::shared_ptr<ShapeLayer> addMaskedSquare() {
    // The holder starts at the window's origin, so the square's frame in the holder is also its
    // place in the window and can be compared directly with damage. Being far larger than the
    // square, it would also give away a redraw that spread beyond the square.
    holder_ = View::make(window_->bounds());
    window_->addSubview(holder_);
    square_ = View::make({40, 300, 80, 80});
    square_->setBackgroundColor(Color::rgba(0.8f, 0.2f, 0.2f));
    auto mask = ShapeLayer::create();
    // Gives the mask the square's full size although its path fills only half, so a rotation turns
    // it about the square's middle instead of the middle of the path.
    mask->setFrame(square_->bounds());
    Path half;
    half.addRect({0, 0, 40, 80});
    mask->setPath(half);
    square_->layer().setMask(mask);
    holder_->addSubview(square_);
    return mask;
  }

  // Whether the square's pixels differ between two frames.
  bool squareDiffers(const Image& a, const Image& b) const {
    const Rect r = square_->frame();
    for (int y = static_cast<int>(2 * r.minY()); y < static_cast<int>(2 * r.maxY()); ++y)
      for (int x = static_cast<int>(2 * r.minX()); x < static_cast<int>(2 * r.maxX()); ++x)
        if (!(a.pixelAt(x, y) == b.pixelAt(x, y))) return true;
    return false;
  }

  // Compares with the reference, allowing small per-channel differences from rasterisation
  // and font hinting; KB_UPDATE_SNAPSHOTS=1 rewrites the reference instead.
  void expectMatchesReference(const std::string& name) {
    const std::filesystem::path reference = std::filesystem::path(UI_TEST_DATA_DIR) / name;
    // This is the frame composed last, so a test has to call renderFrame after its final change
    // and before this helper.
    const auto image = compositor_.image();
    ASSERT_NE(image, nullptr);
    // Only the presence of the variable counts, so even a value of 0 rewrites the reference.
    // Nothing is compared in that case.
    if (std::getenv("KB_UPDATE_SNAPSHOTS")) {
      ASSERT_TRUE(compositor_.writePng(reference));
      return;
    }
    const auto expected = Image::withContentsOfFile(reference);
    ASSERT_NE(expected, nullptr) << reference;
    uitest::expectMatchesSnapshot(*image, *expected, name);
  }

  // The members below depend on this order: clock and text engine are set up before any view
  // exists and go away after all of them, and the compositor is built from the screen declared
  // above it. The holder and the square stay null until addMaskedSquare.
  ScopedManualClock clock_;
  ScopedTextEngine engine_{PangoTextEngine::create()};
  std::shared_ptr<Screen> screen_ = std::make_shared<Screen>(PlatformProfile::phone());
  std::shared_ptr<Window> window_;
  std::shared_ptr<View> card_;
  std::shared_ptr<TextLineView> label_;
  std::shared_ptr<View> holder_;
  std::shared_ptr<View> square_;
  Compositor compositor_{screen_};
};

TEST_F(CompositorTest, ComposedTreeMatchesItsSnapshot) {
  // The first frame has nothing to build on, so its damage is the whole 320 by 568 point screen.
  EXPECT_EQ(compositor_.renderFrame(), (Rect{0, 0, 320, 568}));
  const auto image = compositor_.image();
  // Shadow below the card, the card's white and the masked-out corner of the triangle view.
  const Image::Pixel shadow = image->pixelAt(2 * 160, 2 * 246);
  EXPECT_LT(shadow.red, 230);
  EXPECT_EQ(image->pixelAt(2 * 200, 2 * 50).red, 238) << "window background above the card";
  // The masked view starts at {170, 120} in the window, so this is its point {2, 4}, left of the
  // triangle.
  EXPECT_EQ(image->pixelAt(2 * 172, 2 * 124), (Image::Pixel{255, 255, 255, 255}))
      << "masked out: the card shows through";
  expectMatchesReference("snapshot-card.png");
}

TEST_F(CompositorTest, OneLabelChangeRedrawsOnlyItsRegion) {
  compositor_.renderFrame();
  // Ensures that the damage measured next comes from the label alone.
  EXPECT_EQ(compositor_.renderFrame(), Rect::zero()) << "nothing changed";
  label_->setText("Kitchen");
  const Rect damage = compositor_.renderFrame();
  EXPECT_EQ(damage, (Rect{46, 76, 228, 28}));
  label_->setHidden(true);
  // Moves the card down by 150 points, from center y 150 to 300. The reference thus also shows
  // whether the old place was repainted and the hidden label left out.
  card_->setCenter({160, 300});
  compositor_.renderFrame();
  expectMatchesReference("snapshot-moved.png");
}

TEST_F(CompositorTest, FramesAfterARotationHaveTheTurnedSize) {
  compositor_.renderFrame();
  screen_->setOrientation(InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(compositor_.renderFrame(), (Rect{0, 0, 568, 320})) << "drawn whole";
  const auto image = compositor_.image();
  EXPECT_EQ(image->pixelWidth(), 1136);
  EXPECT_EQ(image->pixelHeight(), 640);
  EXPECT_EQ(image->scale(), 2);
  // The portrait window, not turned here, and the black beyond it.
  EXPECT_EQ(image->pixelAt(2 * 200, 2 * 50).red, 238);
  // x = 400 lies past the 320 point wide window but inside the 568 point wide screen.
  EXPECT_EQ(image->pixelAt(2 * 400, 2 * 50), (Image::Pixel{0, 0, 0, 255}));
  EXPECT_EQ(compositor_.renderFrame(), Rect::zero()) << "the new size stays";

  screen_->setOrientation(InterfaceOrientation::Portrait);
  compositor_.renderFrame();
  EXPECT_EQ(compositor_.image()->pixelWidth(), 640);
  EXPECT_EQ(compositor_.image()->pixelHeight(), 1136);
}

// A display of another scale: the frames are drawn at its scale, and a part of a frame is
// handed out as its very pixels.
TEST_F(CompositorTest, DrawsAtTheScaleItIsToldAndHandsOutPartsOfTheFrame) {
  compositor_.renderFrame();
  compositor_.setScale(1);
  EXPECT_EQ(compositor_.renderFrame(), (Rect{0, 0, 320, 568})) << "drawn whole";
  const auto frame = compositor_.image();
  EXPECT_EQ(frame->pixelWidth(), 320);
  EXPECT_EQ(frame->pixelHeight(), 568);
  EXPECT_EQ(frame->scale(), 1);
  EXPECT_EQ(frame->pixelAt(200, 50).red, 238) << "window background above the card";
  EXPECT_EQ(frame->pixelAt(172, 124), (Image::Pixel{255, 255, 255, 255})) << "masked out";
  label_->setText("Kitchen");
  // The same rectangle as at scale 2, since damage does not depend on the scale.
  EXPECT_EQ(compositor_.renderFrame(), (Rect{46, 76, 228, 28})) << "damage in points";

  const auto latest = compositor_.image();
  // Reaches down to y = 580 while the frame ends at 568, so 28 of the 40 rows remain.
  const auto part = compositor_.image({30, 540, 40, 40});
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->pixelWidth(), 40);
  EXPECT_EQ(part->pixelHeight(), 28) << "cut at the frame's edge";
  for (int y = 0; y < part->pixelHeight(); ++y)
    for (int x = 0; x < part->pixelWidth(); ++x)
      ASSERT_EQ(part->pixelAt(x, y), latest->pixelAt(30 + x, 540 + y)) << x << "," << y;
  const auto label = compositor_.image({46, 76, 228, 28});
  EXPECT_EQ(label->pixelAt(0, 0), latest->pixelAt(46, 76));
  EXPECT_EQ(compositor_.image({400, 0, 10, 10}), nullptr) << "outside the frame";

  // Zero is not a scale but clears the one set above: 320 points give 640 pixels again.
  compositor_.setScale(0);
  compositor_.renderFrame();
  EXPECT_EQ(compositor_.image()->pixelWidth(), 640) << "the screen's scale again";
}

// A host composes only when the damage count moved: every change a frame would show must move
// it, and a frame over an unchanged screen must not.
TEST_F(CompositorTest, EveryChangeAFrameShowsMovesTheDamageCount) {
  // Declared outside the list because three entries work on it in turn: one creates the window,
  // the next lowers it and the third drops this pointer. The entries therefore depend on their
  // order.
  std::shared_ptr<Window> other;
  const std::vector<std::pair<const char*, std::function<void()>>> changes{
      {"label text", [&] { label_->setText("Kitchen"); }},
      {"layer property", [&] { card_->layer().setCornerRadius(4); }},
      {"layout request", [&] { card_->setNeedsLayout(); }},
      {"subview added",
       [&] {
         card_->addSubview(View::make({0, 0, 10, 10}));
       }},
      {"subview removed", [&] { label_->removeFromSuperview(); }},
      {"animation added",
       [&] {
         auto fade = BasicAnimation::withKeyPath("opacity");
         fade->setFromValue(AnimationValue(0.5f));
         fade->setDuration(1);
         card_->layer().addAnimation(fade, "fade");
       }},
      {"window shown",
       [&] {
         other = Window::make(screen_);
         other->setFrame({0, 0, 50, 50});
         other->setBackgroundColor(Color::white(0));
         other->setWindowLevel(Window::kLevelAlert);
         other->makeKeyAndVisible();
       }},
      {"window level", [&] { other->setWindowLevel(Window::kLevelNormal - 1); }},
      {"window gone", [&] { other.reset(); }},
      {"window hidden", [&] { window_->setHidden(true); }},
      {"orientation", [&] { screen_->setOrientation(InterfaceOrientation::LandscapeLeft); }},
  };
  for (const auto& [name, change] : changes) {
    // Settled: a frame after the last change, and one after the animation's end.
    compositor_.renderFrame();
    compositor_.renderFrame();
    // Read only after the frames above have used up the previous change; otherwise the count or
    // the damage could still belong to that one.
    const std::uint64_t before = DisplayDamage::count();
    EXPECT_EQ(compositor_.renderFrame(), Rect::zero()) << name;
    EXPECT_EQ(DisplayDamage::count(), before) << "a frame of nothing new, before " << name;
    change();
    // Checked before the next frame is rendered, because a host has to learn of the change from
    // the count alone.
    EXPECT_NE(DisplayDamage::count(), before) << name;
    // Each change was one the screen shows (a layout request shows only once it lays out).
    if (std::string_view(name) != "layout request") {
      EXPECT_NE(compositor_.renderFrame(), Rect::zero()) << name;
    }
    // Takes the fade off the card, so the next pass starts with frames that can come to rest.
    card_->layer().removeAllAnimations();
  }
}

// A spinner turns only its mask: while that turns, every frame redraws what it masks and shows
// it turned; once it stops, frames come to rest.
TEST_F(CompositorTest, ATurningMaskRedrawsWhatItMasksOnEveryFrame) {
  const auto mask = addMaskedSquare();
  compositor_.renderFrame();
  auto turn = BasicAnimation::withKeyPath("transform.rotation");
  turn->setFromValue(AnimationValue(0.0f));
  turn->setToValue(AnimationValue(2 * std::numbers::pi_v<float>));
  turn->setDuration(1);
  turn->setRepeatCount(std::numeric_limits<float>::infinity());
  mask->addAnimation(turn, "turn");
  // The frame from before the animation was added, so the first step is compared with the unturned
  // mask.
  std::shared_ptr<const Image> last = compositor_.image();
  for (int frame = 0; frame < 15; ++frame) {
    // Each step is a tenth of the one-second turn. Fifteen steps take 1.5 seconds, so the loop
    // also runs past the point where the animation repeats.
    RunLoop::main().runFor(0.1);
    EXPECT_EQ(compositor_.renderFrame(), square_->frame()) << "frame " << frame;
    const auto image = compositor_.image();
    EXPECT_TRUE(squareDiffers(*last, *image)) << "frame " << frame;
    last = image;
  }
  // Hidden, it shows nothing: frames come to rest although it turns.
  holder_->setHidden(true);
  EXPECT_FALSE(compositor_.renderFrame().isEmpty());
  RunLoop::main().runFor(0.1);
  EXPECT_EQ(compositor_.renderFrame(), Rect::zero()) << "hidden";
  holder_->setHidden(false);
  EXPECT_FALSE(compositor_.renderFrame().isEmpty());
  RunLoop::main().runFor(0.1);
  // Exactly the square again: the frame before has already dealt with the holder's reappearance.
  EXPECT_EQ(compositor_.renderFrame(), square_->frame()) << "shown again";
  // By now 1.7 seconds have run, which leaves the mask partway through a turn, so dropping the
  // animation visibly changes the picture.
  mask->removeAnimation("turn");
  EXPECT_EQ(compositor_.renderFrame(), square_->frame()) << "back to the model";
  RunLoop::main().runFor(0.1);
  EXPECT_EQ(compositor_.renderFrame(), Rect::zero());
}

TEST_F(CompositorTest, ChangesOfAMaskAndItsSublayersRedrawWhatItMasks) {
  const auto mask = addMaskedSquare();
  // Held here so that the layer outlives its removal from the mask in the last change.
  const auto spot = Layer::create();
  const std::vector<std::pair<const char*, std::function<void()>>> changes{
      {"mask moved",
       [&] {
         // The mask's frame is centered at {40, 40}, so this shifts it 10 points to the right. The
         // changes add up: later ones work on the shifted mask.
         mask->setPosition({50, 40});
       }},
      {"mask reshaped",
       [&] {
         Path quarter;
         quarter.addRect({0, 0, 40, 40});
         mask->setPath(quarter);
       }},
      {"sublayer added",
       [&] {
         // Lies outside the 40 by 40 path set before, so it uncovers a new part of the square. A
         // mask works through alpha, so the black itself does not show.
         spot->setFrame({50, 50, 20, 20});
         spot->setBackgroundColor(Color::black());
         mask->addSublayer(spot);
       }},
      {"sublayer changed", [&] { spot->setOpacity(0.5f); }},
      {"sublayer removed", [&] { spot->removeFromSuperlayer(); }},
  };
  for (const auto& [name, change] : changes) {
    compositor_.renderFrame();
    const auto before = compositor_.image();
    EXPECT_EQ(compositor_.renderFrame(), Rect::zero()) << name;
    // At once: the frame shows the change itself.
    Transaction::begin();
    // With actions on, a layer change may start an implicit animation, and the next frame could
    // still show the old state.
    Transaction::setDisableActions(true);
    change();
    Transaction::commit();
    const Rect damage = compositor_.renderFrame();
    EXPECT_FALSE(damage.isEmpty()) << name;
    // Damage may be smaller than the square but must not reach beyond it, even where the mask's
    // own layers do.
    EXPECT_TRUE(square_->frame().contains(damage)) << name;
    EXPECT_TRUE(squareDiffers(*before, *compositor_.image())) << name;
  }
}

}  // namespace
}  // namespace platform
