#include "platform/ui/TextView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/text/FakeTextEngine.h"
#include "platform/text/TextEngine.h"
#include "platform/ui/Keyboard.h"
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

}  // namespace
}  // namespace platform
