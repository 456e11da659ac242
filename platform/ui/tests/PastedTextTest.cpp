// Text copied from a terminal, a file or a mail brings its line breaks along. A one-line field
// takes it without them, as a web page's one-line input does; a text view keeps them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/FakeTextEngine.h"
#include "platform/text/TextEngine.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

class ReplacementRecorder : public TextFieldDelegate, public TextViewDelegate {
 public:
  std::optional<bool> textFieldShouldChangeCharacters(TextField&, TextRange,
                                                      std::string_view replacement) override {
    replacements.emplace_back(replacement);
    return true;
  }
  std::optional<bool> textViewShouldChangeText(TextView&, TextRange,
                                               std::string_view replacement) override {
    replacements.emplace_back(replacement);
    return true;
  }
  std::vector<std::string> replacements;
};

std::vector<std::string> replacementsFor(const std::string& inserted) {
  return inserted.empty() ? std::vector<std::string>{} : std::vector<std::string>{inserted};
}

// A password field's bullets for ASCII text: one a character.
std::string bulletsFor(std::string_view text) {
  std::string bullets;
  for (std::size_t i = 0; i < text.size(); ++i) bullets += "\u2022";
  return bullets;
}

// Each paste goes between the "a" and "b" of "ab", the caret there. A lone line break is pasted
// text too, never the return key.
TEST(PastedTextTest, OneLineFieldsDropLineBreaksAndTextViewsKeepThem) {
  ScopedTextEngine engine(std::make_shared<FakeTextEngine>());
  struct Case {
    std::string pasted;
    std::string oneLine;  // what a field and a password field insert
  };
  const std::vector<Case> cases = {
      {"open sesame\n", "open sesame"},
      {"open sesame\r\n", "open sesame"},
      {"Line1\nLine2", "Line1Line2"},
      {"Line1\r\nLine2\rLine3\n\n", "Line1Line2Line3"},
      {"Line2\ttab", "Line2\ttab"},
      {"\r\n", ""},
      {"\n", ""},
  };
  const auto window = Window::make();
  window->makeKeyAndVisible();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pasted);
    for (const bool secure : {false, true}) {
      const auto field = View::make<TextField>({0, 0, 200, 30});
      window->addSubview(field);
      const auto delegate = std::make_shared<ReplacementRecorder>();
      field->setText("ab");
      field->setDelegate(delegate);
      field->setSecureTextEntry(secure);
      int changes = 0;
      int returns = 0;
      field->addHandler([&](Control&) { ++changes; }, ControlEventEditingChanged);
      field->addHandler([&](Control&) { ++returns; }, ControlEventEditingDidEndOnExit);
      ASSERT_TRUE(field->becomeFirstResponder());
      field->setSelectedRange({1, 0});

      field->insertPastedText(c.pasted);
      const std::string held = "a" + c.oneLine + "b";
      EXPECT_EQ(field->text(), held) << "secure " << secure;
      // Nothing left to insert leaves the selection where it was.
      EXPECT_EQ(field->selectedRange(),
                (TextRange{static_cast<std::int32_t>(1 + c.oneLine.size()), 0}));
      EXPECT_EQ(field->displayedText(), secure ? bulletsFor(held) : held);
      // The delegate is asked about what the field will hold; nothing left, nothing asked.
      EXPECT_EQ(delegate->replacements, replacementsFor(c.oneLine));
      EXPECT_EQ(changes, c.oneLine.empty() ? 0 : 1);
      EXPECT_EQ(returns, 0);
      EXPECT_TRUE(field->isFirstResponder());
      field->removeFromSuperview();
    }

    const auto view = View::make<TextView>({0, 0, 200, 100});
    window->addSubview(view);
    const auto delegate = std::make_shared<ReplacementRecorder>();
    view->setText("ab");
    view->setDelegate(delegate);
    ASSERT_TRUE(view->becomeFirstResponder());
    view->setSelectedRange({1, 0});
    view->insertPastedText(c.pasted);
    EXPECT_EQ(view->text(), "a" + c.pasted + "b");
    EXPECT_EQ(view->selectedRange(),
              (TextRange{static_cast<std::int32_t>(1 + c.pasted.size()), 0}));
    EXPECT_EQ(delegate->replacements, replacementsFor(c.pasted));
    EXPECT_TRUE(view->isFirstResponder());
    view->removeFromSuperview();
  }
}

// A value put into a field is one line as well, as a web page's one-line input keeps it.
TEST(PastedTextTest, AFieldSetToTextWithLineBreaksHoldsOneLine) {
  const auto field = View::make<TextField>({0, 0, 200, 30});
  field->setText("Line1\r\nLine2\n");
  EXPECT_EQ(field->text(), "Line1Line2");
  EXPECT_EQ(field->selectedRange(), (TextRange{10, 0}));
  const auto view = View::make<TextView>({0, 0, 200, 100});
  view->setText("Line1\r\nLine2\n");
  EXPECT_EQ(view->text(), "Line1\r\nLine2\n");
}

}  // namespace
}  // namespace platform
