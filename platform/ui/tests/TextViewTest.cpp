#include "platform/ui/TextView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/text/FakeTextEngine.h"
#include "platform/text/TextEngine.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

class NoNewlines : public TextViewDelegate {
 public:
  std::optional<bool> textViewShouldChangeText(TextView&, TextRange,
                                               std::string_view replacement) override {
    return replacement.find('\n') == std::string_view::npos;
  }
  void textViewDidChange(TextView&) override { ++changes; }
  int changes = 0;
};

TEST(TextViewTest, EditsWithVetoAndMeasuresWrappedText) {
  ScopedTextEngine engine(std::make_shared<FakeTextEngine>());
  auto window = Window::make();
  window->makeKeyAndVisible();
  auto view = View::make<TextView>({0, 0, 100, 100});
  window->addSubview(view);
  auto delegate = std::make_shared<NoNewlines>();
  view->setDelegate(delegate);

  ASSERT_TRUE(view->becomeFirstResponder());
  EXPECT_TRUE(Keyboard::isShown());
  view->insertText("one two");
  view->insertText("\n");
  view->setSelectedRange({3, 4});
  view->deleteBackward();
  EXPECT_EQ(view->text(), "one");
  EXPECT_EQ(delegate->changes, 2);
  ASSERT_TRUE(view->resignFirstResponder());
  EXPECT_FALSE(Keyboard::isShown());

  // 12-point fake font: 6 points an advance, 14.4 a line; 100 - 10 padding leaves 90 (15
  // characters) per line.
  view->setText("aaaa bbbb cccc dddd");
  EXPECT_EQ(view->sizeThatFits({100, 0}), (Size{100, std::ceil(2 * 14.4f + 16)}));

  view->setEditable(false);
  view->insertText("x");
  EXPECT_EQ(view->text(), "aaaa bbbb cccc dddd");
  EXPECT_FALSE(view->becomeFirstResponder());
}

// 12-point fake font: 6 points an advance, 14.4 a line. A 100-point wide view leaves 90 points
// (15 characters) a line, starting at x 5 and y 8 of the content.
class TextViewEditingTest : public ::testing::Test {
 protected:
  TextViewEditingTest() {
    window->makeKeyAndVisible();
    window->addSubview(view);
    view->setDelegate(delegate);
  }

  static float heightFor(int lines) { return std::ceil(static_cast<float>(lines) * 14.4f + 16); }
  void tapAt(Point inContent) {
    const Point p = view->convertPointToView(inContent, nullptr);
    window->sendTouch(1, TouchPhase::Began, p);
    window->sendTouch(1, TouchPhase::Ended, p);
  }

  class Delegate : public TextViewDelegate {
   public:
    std::optional<bool> textViewShouldBeginEditing(TextView&) override { return allowBegin; }
    std::optional<bool> textViewShouldEndEditing(TextView&) override { return allowEnd; }
    std::optional<bool> textViewShouldChangeText(TextView&, TextRange,
                                                 std::string_view replacement) override {
      return replacement != "x";
    }
    bool scrollViewDidScroll(ScrollView&) override {
      ++scrolls;
      return true;
    }
    bool allowBegin = true;
    bool allowEnd = true;
    int scrolls = 0;
  };

  ScopedTextEngine engine{std::make_shared<FakeTextEngine>()};
  std::shared_ptr<Window> window = Window::make();
  std::shared_ptr<TextView> view = View::make<TextView>({10, 20, 100, 60});
  std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
};

TEST_F(TextViewEditingTest, TypingKeepsTheCaretAtTheEndInView) {
  ASSERT_TRUE(view->becomeFirstResponder());
  for (int word = 0; word < 12; ++word) {
    view->insertText("word ");
    // The caret's line and the inset below it are at the bottom of the view (the content's
    // height is rounded up to whole points).
    EXPECT_NEAR(view->contentOffset().y, view->maximumContentOffset().y, 1) << word;
  }
  EXPECT_EQ(view->contentSize(), (Size{100, heightFor(4)}));
  EXPECT_GT(view->contentOffset().y, 0);
  EXPECT_GT(delegate->scrolls, 0);
  // A line break at the end opens an empty line for the caret.
  view->insertText("\n");
  EXPECT_EQ(view->contentSize(), (Size{100, heightFor(5)}));
  EXPECT_NEAR(view->contentOffset().y, view->maximumContentOffset().y, 1);

  // Back at the start, the first line comes into view again.
  view->setSelectedRange({0, 0});
  EXPECT_EQ(view->contentOffset(), (Point{0, 0}));
  // A vetoed change moves nothing.
  view->insertText("x");
  EXPECT_EQ(view->contentOffset(), (Point{0, 0}));
  EXPECT_EQ(view->contentSize(), (Size{100, heightFor(5)}));
}

TEST_F(TextViewEditingTest, ContentSizeFollowsTheText) {
  struct Case {
    std::string text;
    int lines;
  };
  const std::vector<Case> cases = {{"", 1},        {"short", 1}, {"aaaa bbbb cccc dddd", 2},
                                   {"a\nb\nc", 3}, {"a\n", 2},   {"", 1}};
  for (const auto& test : cases) {
    view->setText(test.text);
    EXPECT_EQ(view->contentSize(), (Size{100, heightFor(test.lines)})) << test.text;
  }
  view->setText("aaaa bbbb cccc dddd");
  view->setTextContainerInset({0, 0, 0, 0});
  EXPECT_EQ(view->contentSize(), (Size{100, std::ceil(2 * 14.4f)}));
  // A narrower view wraps into more lines at the next layout.
  view->setTextContainerInset({8, 0, 8, 0});
  view->setFrame({10, 20, 60, 60});
  view->layoutIfNeeded();
  EXPECT_EQ(view->contentSize(), (Size{60, heightFor(4)}));
}

TEST_F(TextViewEditingTest, TapPlacesTheCaret) {
  view->setText("hello world\nsecond line");
  delegate->allowBegin = false;
  tapAt({23, 15});
  EXPECT_FALSE(view->isFirstResponder());
  EXPECT_EQ(view->selectedRange(), (TextRange{23, 0}));
  delegate->allowBegin = true;

  struct Case {
    Point at;
    std::int32_t caret;
  };
  // Boundaries every 6 points from x 5; lines from y 8, 14.4 apart.
  const std::vector<Case> cases = {
      {{23, 15}, 3}, {{6, 12}, 0}, {{95, 15}, 11}, {{18, 30}, 14}, {{50, 55}, 23}};
  for (const auto& test : cases) {
    tapAt(test.at);
    EXPECT_TRUE(view->isFirstResponder());
    EXPECT_EQ(view->selectedRange(), (TextRange{test.caret, 0})) << test.at.x << "," << test.at.y;
  }

  // Scrolled content: taps land in content coordinates.
  view->setText("l1\nl2\nl3\nl4\nl5\nl6\nl7");
  view->setContentOffset({0, 3 * 14.4f});
  tapAt({12, 8 + 3 * 14.4f + 7});
  EXPECT_EQ(view->selectedRange(), (TextRange{10, 0}));

  delegate->allowEnd = false;
  EXPECT_FALSE(view->resignFirstResponder());
  EXPECT_TRUE(view->isFirstResponder());
}

TEST_F(TextViewEditingTest, OnlyAReadOnlyViewPassesTapsOn) {
  class EndCounter : public View {
   public:
    void touchesEnded(const TouchSet&, const Event&) override { ++ends; }
    int ends = 0;
  };
  auto container = View::make<EndCounter>({0, 0, 320, 568});
  window->addSubview(container);
  container->addSubview(view);
  tapAt({20, 15});
  EXPECT_EQ(container->ends, 0);
  EXPECT_TRUE(view->isFirstResponder());
  view->setEditable(false);
  tapAt({20, 15});
  EXPECT_EQ(container->ends, 1);
}

}  // namespace
}  // namespace platform
