/*
 * Drives a search bar inside a key window with text input and touches, while a recording delegate
 * writes one log line per callback. The test ends by comparing the whole log, so a missing, extra
 * or reordered callback fails it.
 */
#include "platform/ui/SearchBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace platform {
namespace {

class SearchBarRecorder : public SearchBarDelegate {
 public:
  void searchBarTextDidBeginEditing(SearchBar&) override { log.emplace_back("begin"); }
  void searchBarTextDidEndEditing(SearchBar&) override { log.emplace_back("end"); }
  void searchBarTextDidChange(SearchBar&, const std::string& text) override {
    log.push_back("text " + text);
  }
  void searchBarSearchButtonClicked(SearchBar&) override { log.emplace_back("search"); }
  void searchBarCancelButtonClicked(SearchBar&) override { log.emplace_back("cancel"); }
  std::vector<std::string> log;
};

TEST(SearchBarTest, ReportsEditingSearchAndCancel) {
  auto window = Window::make();
  window->makeKeyAndVisible();
  auto bar = SearchBar::make({0, 0, 320, 44});
  window->addSubview(bar);
  auto recorder = std::make_shared<SearchBarRecorder>();
  bar->setDelegate(recorder);
  bar->setShowsCancelButton(true);
  bar->layoutIfNeeded();
  // The field gives up 60 points to the cancel button and 16 to margins, which leaves 244; the
  // touches at x 300 below therefore land on the button.
  EXPECT_FLOAT_EQ(bar->textField()->frame().width(), 320 - 16 - 60);

  ASSERT_TRUE(bar->becomeFirstResponder());
  bar->textField()->insertText("tv");
  // The newline acts as the return key: it reports a search and adds nothing to the text, which
  // stays "tv".
  bar->textField()->insertText("\n");
  window->sendTouch(1, TouchPhase::Began, {300, 20});
  window->sendTouch(1, TouchPhase::Ended, {300, 20});
  EXPECT_EQ(bar->text(), "tv");
  // The field's clear button empties the search as an edit.
  bar->layoutIfNeeded();
  const auto& field = *bar->textField();
  const Rect clear = field.clearButtonRectForBounds(field.bounds());
  // Touches are sent in window coordinates, so the button's middle is converted out of the field
  // first.
  const Point p = field.convertPointToView({clear.midX(), clear.midY()}, nullptr);
  window->sendTouch(1, TouchPhase::Began, p);
  window->sendTouch(1, TouchPhase::Ended, p);
  ASSERT_TRUE(bar->resignFirstResponder());
  // Cancel does not end editing by itself; "end" comes from resigning.
  EXPECT_EQ(recorder->log,
            (std::vector<std::string>{"begin", "text tv", "search", "cancel", "text ", "end"}));
  EXPECT_EQ(bar->text(), "");
  EXPECT_EQ(field.returnKeyType(), ReturnKeyType::Search);
}

}  // namespace
}  // namespace platform
