/*
 * Checks what a button shows in each control state and where it puts its image and title. Titles,
 * colours and images are set per state and read back through the label and image view, so the
 * fallback to the normal state is tested where it becomes visible. A fake text engine with fixed
 * advances makes the sizes exact enough to work out by hand. Images are either blank, where only
 * the size matters, or painted white, where a pixel shows how the button altered them.
 */
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

#include <memory>

#include "ImageTestSupport.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/text/FakeTextEngine.h"
#include "platform/text/TextEngine.h"
#include "platform/ui/Label.h"

namespace platform {
namespace {

using uitest::blankImage;

// Draws into a temporary image context at scale 1. The image has to be fetched before the context
// is ended, and each begin needs its end, or the context would stay on the stack for later
// drawing.
std::shared_ptr<const Image> whiteImage(Size size) {
  GraphicsContextStack::beginImageContext(size, false, 1);
  GraphicsContextStack::currentContext()->setFillColor(Color::white(1));
  GraphicsContextStack::currentContext()->fillRect({{0, 0}, size});
  auto image = GraphicsContextStack::imageFromCurrentImageContext();
  GraphicsContextStack::endImageContext();
  return image;
}

// Compares each edge with float tolerance, and names the case and the actual rectangle when one
// differs.
void expectRect(const Rect& actual, const Rect& expected, const char* name) {
  EXPECT_FLOAT_EQ(actual.minX(), expected.minX()) << name << " " << actual.description();
  EXPECT_FLOAT_EQ(actual.minY(), expected.minY()) << name << " " << actual.description();
  EXPECT_FLOAT_EQ(actual.width(), expected.width()) << name << " " << actual.description();
  EXPECT_FLOAT_EQ(actual.height(), expected.height()) << name << " " << actual.description();
}

class ButtonTest : public ::testing::Test {
 protected:
  // Installed before the test body runs, so text in these tests is measured with the fake metrics.
  ScopedTextEngine engine{std::make_shared<FakeTextEngine>()};
};

TEST_F(ButtonTest, StatesFallBackToNormal) {
  auto button = Button::make();
  button->setTitle("Play", ControlStateNormal);
  button->setTitle("Playing", ControlStateSelected);
  button->setTitleColor(Color::white(0.5f), ControlStateHighlighted);
  EXPECT_EQ(button->titleLabel()->text(), "Play");
  EXPECT_EQ(button->titleLabel()->textColor(), Color::white(1));

  button->setHighlighted(true);
  EXPECT_EQ(button->titleLabel()->text(), "Play");
  // Each attribute falls back separately: the highlighted state has its own colour but no title,
  // so the normal "Play" appears in the highlighted grey.
  EXPECT_EQ(button->titleLabel()->textColor(), Color::white(0.5f));

  button->setHighlighted(false);
  button->setSelected(true);
  EXPECT_EQ(button->currentTitle(), "Playing");
  EXPECT_EQ(button->titleLabel()->text(), "Playing");
  EXPECT_EQ(button->titleForState(ControlStateDisabled), "Play");
}

struct InsetsCase {
  const char* name;
  EdgeInsets content;
  EdgeInsets title;
  EdgeInsets image;
  Rect expectedImage;
  Rect expectedTitle;
};

// Insets are given as top, left, bottom, right. Content insets of 10 and 20 leave an area of 80 ×
// 30 at (20, 10), so the image starts at x 20 + (80 - 38) / 2 = 41 and y 10 + (30 - 10) / 2 = 20.
// Title and image insets move their own part alone, by half the inset, since the part is centred
// in what remains: 20 on the left moves the title from 51 to 61.
TEST_F(ButtonTest, LayoutPerEdgeInsets) {
  // Bold 15-point fake font: 9 points an advance, 18 a line; "Go" is 18 × 18. The image is
  // 20 × 10; in a 100 × 40 button the pair (38 wide) is centred at x 31.
  const std::vector<InsetsCase> cases = {
      {"none", {}, {}, {}, {{31, 15}, Size{20, 10}}, {{51, 11}, Size{18, 18}}},
      {"content", {10, 20, 0, 0}, {}, {}, {{41, 20}, Size{20, 10}}, {{61, 16}, Size{18, 18}}},
      {"title shifted right",
       {},
       {0, 20, 0, 0},
       {},
       {{31, 15}, Size{20, 10}},
       {{61, 11}, Size{18, 18}}},
      {"image moved up", {}, {}, {0, 0, 10, 0}, {{31, 10}, Size{20, 10}}, {{51, 11}, Size{18, 18}}},
  };
  const auto image = blankImage({20, 10});
  for (const auto& test : cases) {
    auto button = Button::make(ButtonType::Custom, {0, 0, 100, 40});
    button->setTitle("Go", ControlStateNormal);
    button->setImage(image, ControlStateNormal);
    button->setContentEdgeInsets(test.content);
    button->setTitleEdgeInsets(test.title);
    button->setImageEdgeInsets(test.image);
    button->layoutIfNeeded();
    expectRect(button->imageView()->frame(), test.expectedImage, test.name);
    expectRect(button->titleLabel()->frame(), test.expectedTitle, test.name);
  }
}

TEST_F(ButtonTest, SizeThatFitsAddsContentInsetsAndHonoursTheBackground) {
  auto button = Button::make();
  button->setTitle("Go", ControlStateNormal);
  button->setImage(blankImage({20, 10}), ControlStateNormal);
  button->setContentEdgeInsets({2, 3, 4, 5});
  EXPECT_EQ(button->sizeThatFits({}), (Size{3 + 20 + 18 + 5, 2 + 18 + 4}));
  button->setBackgroundImage(blankImage({60, 20}), ControlStateNormal);
  // Each dimension takes the larger value: the background widens 46 to 60, but its height of 20
  // does not reduce the 24 that the content needs.
  EXPECT_EQ(button->sizeThatFits({}), (Size{60, 24}));
}

TEST_F(ButtonTest, CustomImagesDarkenWhenHighlightedAndDimWhenDisabledUnlessToldNot) {
  auto button = Button::make();
  const auto image = whiteImage({4, 4});
  button->setImage(image, ControlStateNormal);
  const auto shown = [&] { return button->imageView()->image()->pixelAt(1, 1); };

  button->setHighlighted(true);
  // White at 60 percent, 255 × 0.6 = 153, with the alpha untouched.
  EXPECT_EQ(shown(), (Image::Pixel{153, 153, 153, 255}));
  button->setAdjustsImageWhenHighlighted(false);
  // Compares pointers: with the adjustment off, the very image that was set is shown, not an
  // altered copy.
  EXPECT_EQ(button->imageView()->image(), image);
  button->setHighlighted(false);

  button->setEnabled(false);
  // Disabling changes the alpha instead: 255 × 0.4 = 102.
  EXPECT_EQ(shown().alpha, 102);
  button->setAdjustsImageWhenDisabled(false);
  EXPECT_EQ(button->imageView()->image(), image);

  // A state with an image of its own shows it as it is.
  const auto own = whiteImage({4, 4});
  // Switched on again so that the next check proves the disabled state's own image is exempt even
  // while dimming is allowed.
  button->setAdjustsImageWhenDisabled(true);
  button->setImage(own, ControlStateDisabled);
  EXPECT_EQ(button->imageView()->image(), own);
}

TEST_F(ButtonTest, SystemButtonsAreBlueAndFadeWhileHighlighted) {
  auto button = Button::make(ButtonType::RoundedRect);
  EXPECT_EQ(button->buttonType(), ButtonType::System);
  button->setTitle("Install", ControlStateNormal);
  button->setImage(whiteImage({4, 4}), ControlStateNormal);
  const Color blue = Color::rgba(0, 0.478f, 1);
  EXPECT_EQ(button->titleLabel()->textColor(), blue);
  EXPECT_EQ(button->titleLabel()->font(), Font::systemFont(15));

  button->setHighlighted(true);
  EXPECT_EQ(button->titleLabel()->textColor(), blue.withAlpha(0.2f));
  EXPECT_FLOAT_EQ(button->imageView()->alpha(), 0.2f);
  button->setTitleColor(Color::black(), ControlStateHighlighted);
  EXPECT_EQ(button->titleLabel()->textColor(), Color::black()) << "its own colour wins";

  button->setHighlighted(false);
  button->setEnabled(false);
  EXPECT_EQ(button->titleLabel()->textColor(), Color::white(0.56f));
  // The fade belongs to highlighting; a disabled system button greys its title but keeps the image
  // view opaque.
  EXPECT_FLOAT_EQ(button->imageView()->alpha(), 1);

  // The glow shows over the centre while highlighted, when asked for.
  auto glowing = Button::make(ButtonType::Custom, {0, 0, 100, 40});
  glowing->setShowsTouchWhenHighlighted(true);
  // Taken as the last subview, which holds the glow once it has been asked for.
  const auto glow = glowing->subviews().back();
  EXPECT_TRUE(glow->isHidden());
  glowing->setHighlighted(true);
  glowing->layoutIfNeeded();
  EXPECT_FALSE(glow->isHidden());
  EXPECT_EQ(glow->center(), (Point{50, 20}));

  auto detail = Button::make(ButtonType::DetailDisclosure);
  ASSERT_NE(detail->currentImage(), nullptr);
  EXPECT_EQ(detail->bounds().size, (Size{22, 22}));
  EXPECT_EQ(detail->sizeThatFits({}), (Size{22, 22}));
}

TEST_F(ButtonTest, LabelMeasuresByLinesAndShrinks) {
  auto label = View::make<Label>();
  label->setFont(Font::systemFont(10));  // 5 points an advance, 12 a line
  label->setText("one two three four");
  // One line by default, so the width offered does not wrap it: 18 characters × 5 = 90.
  EXPECT_EQ(label->sizeThatFits({40, 100}), (Size{90, 12}));
  label->setNumberOfLines(0);
  // Zero means no limit. Eight characters fit in 40, giving "one two", "three" and "four": the
  // widest is 7 × 5 = 35, and three lines are 36 high.
  EXPECT_EQ(label->sizeThatFits({40, 100}), (Size{35, 36}));
  label->setNumberOfLines(2);
  EXPECT_EQ(label->sizeThatFits({40, 100}).height, 24);
}

}  // namespace
}  // namespace platform
