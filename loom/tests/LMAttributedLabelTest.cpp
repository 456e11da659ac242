/*
 * Checks LMAttributedLabel against a fake text engine with fixed character sizes, so that expected
 * sizes, touch points and pixels can be worked out by hand. The fixture makes labels in a window,
 * hands touches straight to their touch methods and lets time pass with ui.run, which is how long
 * presses come about. Drawing is checked by rendering a label to an image and looking for ink in
 * it. The URL launcher and the pasteboard are shared by the whole process, so the fixture puts its
 * own in place before a test body runs.
 */
#include "loom/LMAttributedLabel.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "loom/LMAttributedString.h"
#include "loom/LMCore.h"
#include "loom/tests/LoomTestSupport.h"
#include "platform/core/DispatchQueue.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/system/UrlLauncher.h"
#include "platform/text/TextAttributes.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PasteboardBackend.h"
#include "platform/ui/Touch.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/FakeUrlLauncher.h"

using namespace platform;

namespace {

// The fake engine at 10 points: every character 5 wide, lines 12 tall (ascent 8, descent 2).
const Font kFont = Font::systemFont(10);

// The parse result is dereferenced unchecked, so pass only text that is known to parse.
Url url(const char* text) {
  return *Url::parse(text);
}

using loomtest::makeImage;

// Whether anything is drawn in the pixel column at x between the two heights. Glyph boxes of
// the fake engine leave the first and last tenth of each advance empty.
bool inkAt(const Image& image, float x, float top, float bottom) {
  // Arguments are in points and pixels are read at the image's scale, rounded down. At scale 2, x
  // 22 reads column 44, and heights 12 to 24 read rows 24 to 47, so the bottom edge itself is left
  // out.
  const float scale = image.scale();
  for (int y = static_cast<int>(top * scale); y < static_cast<int>(bottom * scale); ++y) {
    // A background counts as ink just as a glyph does, which the highlight test relies on.
    if (image.pixelAt(static_cast<int>(x * scale), y).alpha > 0) return true;
  }
  return false;
}

// Keeps the selected links in the order they were reported, and answers the question about the
// action sheet with whatever the test has put in presentsSheet.
class RecordingLabelDelegate : public LMAttributedLabelDelegate {
 public:
  bool attributedLabelDidSelectTextCheckingResult(LMAttributedLabel&,
                                                  const TextCheckingResult& result,
                                                  Point) override {
    selected.push_back(result);
    return true;
  }
  std::optional<bool> attributedLabelShouldPresentActionSheet(LMAttributedLabel&, ActionSheet&,
                                                              const TextCheckingResult&,
                                                              Point) override {
    ++sheetQuestions;
    return presentsSheet;
  }

  std::vector<TextCheckingResult> selected;
  int sheetQuestions = 0;
  // Empty unless a test sets it, which is a third state beside yes and no; false refuses the
  // sheet.
  std::optional<bool> presentsSheet;
};

class LMAttributedLabelTest : public ::testing::Test {
 protected:
  // The profile is a parameter so that a derived fixture can use the same helpers on another kind
  // of device. Members are built before this body runs, so launcher is ready to be installed.
  explicit LMAttributedLabelTest(PlatformProfile profile = PlatformProfile::phone()) : ui(profile) {
    UrlLauncher::setShared(launcher);
    Pasteboard::setGeneralBackend(PasteboardBackend::inMemory());
  }
  // Without this the fake of one test would still be installed for whatever runs next in the
  // process.
  ~LMAttributedLabelTest() override { UrlLauncher::setShared(nullptr); }

  // At 5 points a character the default width of 200 holds 40 characters, so the texts used with
  // it stay on one line. Tests that need wrapping pass a narrower frame.
  std::shared_ptr<LMAttributedLabel> makeLabel(const std::string& text,
                                               Rect frame = {0, 0, 200, 60}) {
    auto label = View::make<LMAttributedLabel>(frame);
    label->setFont(kFont);
    // Zero lifts the limit on lines; the truncation test sets its own limit afterwards.
    label->setNumberOfLines(0);
    label->setText(text);
    ui.window->addSubview(label);
    return label;
  }

  // One finger on the label (placed at the window's origin).
  void touch(LMAttributedLabel& label, TouchPhase phase, Point point) {
    // Began makes a new touch and the later phases update that same object. A test must therefore
    // send Began first, since finger is null until then.
    if (phase == TouchPhase::Began) {
      finger = std::make_shared<Touch>(1, ui.window, label.shared_from_this(), point, 0);
    } else {
      finger->update(phase, point, 0);
    }
    const TouchSet touches{finger};
    const Event event(0, touches);
    switch (phase) {
      case TouchPhase::Began:
        label.touchesBegan(touches, event);
        break;
      case TouchPhase::Moved:
        label.touchesMoved(touches, event);
        break;
      case TouchPhase::Ended:
        label.touchesEnded(touches, event);
        break;
      // Each phase not named above arrives as a cancel, so a phase that should act differently
      // needs its own case.
      default:
        label.touchesCancelled(touches, event);
    }
  }

  // Declared first, so it is built before the other members and destroyed after them.
  loomtest::UiFixture ui;
  std::shared_ptr<kbtest::FakeUrlLauncher> launcher = std::make_shared<kbtest::FakeUrlLauncher>();
  std::shared_ptr<RecordingLabelDelegate> delegate = std::make_shared<RecordingLabelDelegate>();
  std::shared_ptr<Touch> finger;
};

// In a width of 30, "aaaa " takes 25 and the next word would end at 45, so it wraps. The space at
// a line's end is not measured, which gives 20 and not 25, and each line adds 12 to the height. A
// limit of 5 changes nothing when there are three lines. With a limit of 1 the text is not wrapped
// at all: 14 characters give 70, beyond the width asked for.
TEST_F(LMAttributedLabelTest, SizeForLinesMeasuresOnlyTheLinesAllowed) {
  const AttributedString text("aaaa bbbb cccc", {{std::string(kFontAttributeName), kFont}});
  struct Case {
    std::int32_t lines;
    Size expected;
  };
  // Three lines of one word each in a width of 30.
  for (const auto& c :
       {Case{2, {20, 24}}, Case{0, {20, 36}}, Case{5, {20, 36}}, Case{1, {70, 12}}}) {
    EXPECT_EQ(LMAttributedStringSizeForLines(&text, {30, FLT_MAX}, c.lines), c.expected)
        << c.lines << " lines";
  }
  // A null string is allowed and measures zero, whatever the size offered.
  EXPECT_EQ(LMAttributedStringSizeForLines(nullptr, {30, 30}, 0), Size{});
}

// An empty string is kept as no attributed text at all, so users of attributedText must expect it
// to be missing. The label then counts zero lines and not one empty line.
TEST_F(LMAttributedLabelTest, EmptyTextLeavesNoAttributedTextAndMeasuresZero) {
  const auto label = makeLabel("");
  EXPECT_FALSE(label->attributedText());
  EXPECT_EQ(label->sizeThatFits({100, 100}), Size{});
  EXPECT_EQ(label->numberOfDisplayedLines(), 0);
  EXPECT_TRUE(LMRenderViewToImage(*label, true));  // the plain label draws nothing, and no harm
}

TEST_F(LMAttributedLabelTest, SettingTheSameStringKeepsLinksAndNewOnesComeFromTheLinkAttribute) {
  const auto label = makeLabel("hello world");
  label->addLink(url("http://a.example"), {0, 5});
  // Handing the label its own text back must not clear the links added by hand; only a different
  // string may do that.
  label->setAttributedText(label->attributedText());
  EXPECT_EQ(label->explicitLinks().size(), 1u);

  // The range {4, 3} covers "two". Index 5 is inside it, while index 3 is the space just before it
  // and has no link. The link made for "hello" goes with the old text.
  AttributedString marked("one two");
  marked.addAttribute(LMAttributedLabel::kLinkAttributeName,
                      TextCheckingResult::linkCheckingResult({4, 3}, url("http://b.example")),
                      {4, 3});
  label->setAttributedText(marked);
  // Stops the test if the list is empty, since the next line reads its first element.
  ASSERT_EQ(label->explicitLinks().size(), 1u);
  EXPECT_EQ(label->explicitLinks()[0].url(), url("http://b.example"));
  EXPECT_EQ(label->linkAtIndex(5)->url(), url("http://b.example"));
  EXPECT_FALSE(label->linkAtIndex(3));
}

// Both links cover the same 15 characters from index 4, so index 6 lies in both. The detected one
// gets a scheme the text does not have. Turning detection off brings the explicit link back, so it
// was only hidden and not replaced.
TEST_F(LMAttributedLabelTest, DetectedLinksWinOverExplicitOnes) {
  const auto label = makeLabel("see www.example.com now");
  label->setAutoDetectLinks(true);
  label->addLink(url("http://other.example"), {4, 15});
  EXPECT_EQ(label->linkAtIndex(6)->url(), url("http://www.example.com"));
  label->setAutoDetectLinks(false);
  EXPECT_EQ(label->linkAtIndex(6)->url(), url("http://other.example"));
}

TEST_F(LMAttributedLabelTest, HitTestingCountsCharactersWithoutTheImages) {
  const auto label = makeLabel("abcdefghij");
  // The range counts letters only, so {5, 1} means "f" before and after the images go in. On
  // screen its 25 points of letters are pushed on by 20 for two boxes, or by 10 for the single box
  // further down.
  label->addLink(url("http://f.example"), {5, 1});
  // Image boxes 10 wide: "ab" [img] "cde" [img] "fghij", so f spans x 45 to 50.
  label->insertImage(makeImage({10, 10}), 5);
  label->insertImage(makeImage({10, 10}), 2);
  EXPECT_TRUE(label->linkAtPoint({46, 5}));
  EXPECT_FALSE(label->linkAtPoint({52, 5}));   // g
  EXPECT_FALSE(label->linkAtPoint({46, 80}));  // below the label

  const auto one = makeLabel("abcdefghij");
  one->addLink(url("http://f.example"), {5, 1});
  one->insertImage(makeImage({10, 10}), 3);  // f now spans x 35 to 40
  EXPECT_TRUE(one->linkAtPoint({36, 5}));
  EXPECT_FALSE(one->linkAtPoint({31, 5}));
}

// Position 9 lies beyond the two letters, so the box goes after them: 10 points of text and 10 of
// image make 20. The second label has an empty text and no window, and rendering it must still
// give an image.
TEST_F(LMAttributedLabelTest, ImagesPastTheEndGoLastWithoutFailing) {
  const auto label = makeLabel("ab");
  label->insertImage(makeImage({10, 10}), 9);
  EXPECT_EQ(label->sizeThatFits({200, FLT_MAX}), (Size{20, 12}));
  const auto empty = View::make<LMAttributedLabel>(Rect{0, 0, 50, 20});
  empty->setAttributedText(AttributedString());
  empty->insertImage(makeImage({10, 10}), 1);
  EXPECT_TRUE(LMRenderViewToImage(*empty, true));
}

TEST_F(LMAttributedLabelTest, TailTruncationEndsTheLastShownLineWithTheToken) {
  // Width 30: one word per line; the second line is "bbbb " of "aaaa bbbb cccc".
  const auto label = makeLabel("aaaa bbbb cccc", {0, 0, 30, 36});
  // The frame is 36 high and has room for three lines, so it is this limit and not the height that
  // cuts the text.
  label->setNumberOfLines(2);
  label->setLineBreakMode(LineBreakMode::TruncateTail);
  EXPECT_EQ(label->numberOfDisplayedLines(), 2);
  auto image = LMRenderViewToImage(*label, true);
  // The space before the token is dropped: the token follows "bbbb" at x 20 to 25.
  EXPECT_TRUE(inkAt(*image, 22, 12, 24));
  EXPECT_FALSE(inkAt(*image, 27, 12, 24));
  EXPECT_FALSE(inkAt(*image, 2, 24, 36));  // no third line

  // Two characters take x 20 to 30, so the column at 27, blank with the shorter token, now has
  // ink.
  label->setTailTruncationString("xx");
  image = LMRenderViewToImage(*label, true);
  EXPECT_TRUE(inkAt(*image, 27, 12, 24));  // the longer token reaches further

  // Two words fill exactly the two lines allowed. Nothing is cut, so no token may follow "bbbb".
  const auto fitting = makeLabel("aaaa bbbb", {0, 0, 30, 36});
  fitting->setNumberOfLines(2);
  fitting->setLineBreakMode(LineBreakMode::TruncateTail);
  EXPECT_FALSE(inkAt(*LMRenderViewToImage(*fitting, true), 22, 12, 24));
}

// Code that must know about justification has to read the paragraph style, as the label's own
// property answers Left. The line height and the new text are both set after the alignment, and
// neither may lose it. The line height is stored as minimum and maximum alike, which holds lines
// at exactly 20.
TEST_F(LMAttributedLabelTest, JustifiedAlignmentStaysInTheTextWhileTheLabelIsLeft) {
  const auto label = makeLabel("some words");
  label->setTextAlignment(TextAlignment::Justified);
  label->setLineHeight(20);  // re-applies the paragraph style
  label->setText("other words");
  EXPECT_EQ(label->textAlignment(), TextAlignment::Left);
  const auto* style = label->attributedText()->attributesAtIndex(0).get<ParagraphStyle>(
      kParagraphStyleAttributeName);
  ASSERT_TRUE(style);
  EXPECT_EQ(style->alignment, TextAlignment::Justified);
  EXPECT_EQ(style->minimumLineHeight, 20);
  EXPECT_EQ(style->maximumLineHeight, 20);
}

TEST_F(LMAttributedLabelTest, AlignmentAndLineBreakMappings) {
  // The values 1 and 2 trade places, so a plain cast between the two numberings would be wrong.
  // The last pair shows that 9 ends up as 4.
  const std::vector<std::pair<int, int>> alignments{{0, 0}, {1, 2}, {2, 1}, {3, 3}, {4, 4}, {9, 4}};
  // Inside this loop ui is the alignment number and hides the fixture's member of that name.
  for (const auto& [ui, text] : alignments) {
    EXPECT_EQ(LMAttributedLabel::alignmentFromUITextAlignment(ui), text) << ui;
  }
  for (int mode = 0; mode <= 5; ++mode) {
    const auto given = static_cast<LineBreakMode>(mode);
    // Modes 0 and 4 both come out as WordWrap. The test goes by number, so reordering
    // LineBreakMode would change what it checks.
    const bool kept = mode == 1 || mode == 2 || mode == 3 || mode == 5;
    EXPECT_EQ(LMAttributedLabel::lineBreakModeFromUILineBreakMode(given),
              kept ? given : LineBreakMode::WordWrap)
        << mode;
  }
}

// "go " takes 15 points, so the link begins at x 15 and both 20 and 22 fall on it. The highlight
// comes when the finger lands, but the delegate is told only when it lifts.
TEST_F(LMAttributedLabelTest, TapOnALinkTellsTheDelegate) {
  const auto label = makeLabel("go www.example.com");
  label->setAutoDetectLinks(true);
  label->setDelegate(delegate);
  touch(*label, TouchPhase::Began, {20, 5});
  EXPECT_TRUE(label->highlightedLink());
  touch(*label, TouchPhase::Ended, {22, 5});
  ASSERT_EQ(delegate->selected.size(), 1u);
  EXPECT_EQ(delegate->selected[0].url(), url("http://www.example.com"));
  EXPECT_FALSE(label->highlightedLink());

  touch(*label, TouchPhase::Began, {5, 5});  // "go" is no link
  touch(*label, TouchPhase::Ended, {5, 5});
  EXPECT_EQ(delegate->selected.size(), 1u);
}

TEST_F(LMAttributedLabelTest, SlidingAwayDropsTheHighlightAndComingBackRestartsTheLongPress) {
  const auto label = makeLabel("go www.example.com");
  label->setAutoDetectLinks(true);
  label->setDelegate(delegate);
  delegate->presentsSheet = false;
  touch(*label, TouchPhase::Began, {20, 5});
  ui.run(0.3);
  // This point is still inside the label, which is 60 high. The highlight goes because the finger
  // is too far from the link, not because it left the view.
  touch(*label, TouchPhase::Moved, {20, 40});  // 35 below the link
  EXPECT_FALSE(label->highlightedLink());
  // By now 0.7 seconds have passed since the touch began. Had sliding away not stopped the first
  // timer, the delegate would have been asked.
  ui.run(0.4);  // past the first timer's time
  EXPECT_EQ(delegate->sheetQuestions, 0);

  touch(*label, TouchPhase::Moved, {20, 6});
  EXPECT_TRUE(label->highlightedLink());
  ui.run(0.4);
  EXPECT_EQ(delegate->sheetQuestions, 0);  // the new timer started when the finger came back
  // This makes 0.6 seconds since the finger came back. The wait thus lies between 0.4 and 0.6
  // seconds and is counted from the return, and the question is asked once.
  ui.run(0.2);
  EXPECT_EQ(delegate->sheetQuestions, 1);
  // Refused: no sheet, no highlight, and lifting the finger selects nothing.
  EXPECT_FALSE(label->actionSheet());
  EXPECT_FALSE(label->highlightedLink());
  touch(*label, TouchPhase::Ended, {20, 6});
  EXPECT_TRUE(delegate->selected.empty());
}

// The sheet offers opening, copying and, on the phone, cancelling, in that order. The test calls
// the label's click method directly instead of tapping a button. The copy takes the full URL with
// its scheme, not the shorter text shown in the label.
TEST_F(LMAttributedLabelTest, LongPressOffersTheLinkKindsActions) {
  const auto label = makeLabel("go www.example.com or 555 123 4567");
  label->setAutoDetectLinks(true);
  label->setDataDetectorTypes(textCheckingTypes(TextCheckingType::Link) |
                              textCheckingTypes(TextCheckingType::PhoneNumber));
  touch(*label, TouchPhase::Began, {20, 5});
  ui.run(0.6);
  auto sheet = label->actionSheet();
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->title(), "http://www.example.com");
  ASSERT_EQ(sheet->numberOfButtons(), 3);
  EXPECT_EQ(sheet->buttonTitleAtIndex(0), "Open in Safari");
  EXPECT_EQ(sheet->buttonTitleAtIndex(2), "Cancel");
  EXPECT_EQ(sheet->cancelButtonIndex(), 2);
  EXPECT_EQ(label->highlightedLink()->url(), url("http://www.example.com"));
  label->actionSheetClickedButtonAtIndex(*sheet, 1);
  EXPECT_EQ(Pasteboard::general()->string(), "http://www.example.com");
  EXPECT_FALSE(label->highlightedLink());
  // The finger is still down after the long press; lifting it ends that touch before the next one
  // begins.
  touch(*label, TouchPhase::Ended, {20, 5});

  launcher->setHandledSchemes({"tel"});
  // The 22 characters before the number take 110 points and the number itself 60, so x 130 falls
  // inside it.
  touch(*label, TouchPhase::Began, {130, 5});  // the phone number
  ui.run(0.6);
  sheet = label->actionSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title(), "555 123 4567");
  EXPECT_EQ(sheet->buttonTitleAtIndex(0), "Call");
  label->actionSheetClickedButtonAtIndex(*sheet, 0);
  // Escaped: a number with spaces would make no URL.
  EXPECT_EQ(launcher->openedUrls(), std::vector<std::string>{"tel:555%20123%204567"});
}

// The sheet belongs to the label: a label that leaves the window (its screen replaced) takes
// its sheet with it, as cancelled, and a press on the sheet is no longer possible.
TEST_F(LMAttributedLabelTest, TheLinksSheetGoesAsCancelledWhenTheLabelLeavesTheWindow) {
  const auto screen = View::make(Rect{0, 0, 320, 100});
  ui.window->addSubview(screen);
  const auto label = makeLabel("go www.example.com");
  label->setAutoDetectLinks(true);
  // Moves the label out of the window and into screen, so that the test can remove an ancestor and
  // not the label itself.
  screen->addSubview(label);
  touch(*label, TouchPhase::Began, {20, 5});
  ui.run(0.6);
  const auto sheet = label->actionSheet();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet->isVisible());
  // Fetched while the sheet is up, because its window is checked after the label has given the
  // sheet up.
  const auto sheetWindow = sheet->window();

  // The label stays a child of screen here, so it has to notice the loss of its window without
  // being removed itself.
  screen->removeFromSuperview();
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_TRUE(sheetWindow->isHidden());
  EXPECT_FALSE(label->actionSheet());
  EXPECT_FALSE(label->highlightedLink());
  EXPECT_TRUE(launcher->openedUrls().empty());

  // Moving within the window keeps a sheet.
  ui.window->addSubview(label);
  // Ends the touch left over from the first half, so that the next Began starts a new long press.
  touch(*label, TouchPhase::Ended, {20, 5});
  touch(*label, TouchPhase::Began, {20, 5});
  ui.run(0.6);
  ASSERT_TRUE(label->actionSheet());
  const auto other = View::make(Rect{0, 0, 320, 100});
  ui.window->addSubview(other);
  // The label changes its parent but never lacks a window in the end, so this must not be taken
  // for leaving.
  other->addSubview(label);
  EXPECT_TRUE(label->actionSheet() && label->actionSheet()->isVisible());
  // Takes down the sheet that is still showing before the fixture goes away.
  label->actionSheet()->dismissWithClickedButtonIndex(ActionSheet::kNoButton, false);
}

// The address starts after five characters, at x 25, so x 40 hits it. Title and copied text are
// the bare address, without a scheme, unlike those of a web link.
TEST_F(LMAttributedLabelTest, MailLinksOfferMailActions) {
  const auto label = makeLabel("mail me@example.com");
  label->setAutoDetectLinks(true);
  touch(*label, TouchPhase::Began, {40, 5});
  ui.run(0.6);
  const auto sheet = label->actionSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title(), "me@example.com");
  EXPECT_EQ(sheet->buttonTitleAtIndex(1), "Copy Email Address");
  label->actionSheetClickedButtonAtIndex(*sheet, 1);
  EXPECT_EQ(Pasteboard::general()->string(), "me@example.com");
}

// A long press on an explicit address offers the map and the copy; both use the address text.
TEST_F(LMAttributedLabelTest, AnAddressLinkOpensTheMapSearchOrCopiesTheAddress) {
  const auto label = makeLabel("");
  AttributedString text("at 5 Rue d'Été, Lyon now", {{std::string(kFontAttributeName), kFont}});
  // The length counts characters: the two accented letters take two bytes each in UTF-8, so a
  // count of bytes would give 19.
  const TextRange address{3, 17};
  text.addAttribute(LMAttributedLabel::kLinkAttributeName,
                    TextCheckingResult::addressCheckingResult(address), address);
  label->setAttributedText(text);
  UiDriver driver(ui.window->screen());
  launcher->setHandledSchemes({"geo"});
  const std::string shown = "5 Rue d'Été, Lyon";
  // Each round opens a new sheet and taps another button, so the first must leave no sheet behind
  // for the second. Here the driver finds and taps the real buttons.
  for (const char* button : {"Open in Maps", "Copy Address"}) {
    driver.renderFrame();
    driver.longPress({30, 5}, 0.6);
    driver.wait(1);  // the sheet has risen
    const auto sheet = label->actionSheet();
    ASSERT_TRUE(sheet) << button;
    EXPECT_EQ(sheet->title(), shown);
    ASSERT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "Open in Maps");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "Copy Address");
    const auto target = driver.findByText(button);
    ASSERT_TRUE(target) << button;
    driver.tap(*target);
    driver.wait(1);
    EXPECT_FALSE(label->actionSheet());
  }
  // One URL for two rounds, as copying opens nothing. The address is escaped byte by byte in
  // UTF-8, so "É" turns into %C3%89, and the apostrophe and the comma are escaped too.
  EXPECT_EQ(launcher->openedUrls(),
            std::vector<std::string>{"geo:0,0?q=5%20Rue%20d%27%C3%89t%C3%A9%2C%20Lyon"});
  EXPECT_EQ(Pasteboard::general()->string(), shown);
}

// Runs the inherited helpers on the pad profile; nothing else differs from the phone fixture.
class LMAttributedLabelPadTest : public LMAttributedLabelTest {
 protected:
  LMAttributedLabelPadTest() : LMAttributedLabelTest(PlatformProfile::pad()) {}
};

// The two actions are left, and the cancel index is kNoButton where the phone has 2. Code that
// compares indexes must allow for that.
TEST_F(LMAttributedLabelPadTest, PadSheetsHaveNoCancelButton) {
  const auto label = makeLabel("go www.example.com");
  label->setAutoDetectLinks(true);
  touch(*label, TouchPhase::Began, {20, 5});
  ui.run(0.6);
  ASSERT_TRUE(label->actionSheet());
  EXPECT_EQ(label->actionSheet()->numberOfButtons(), 2);
  EXPECT_EQ(label->actionSheet()->cancelButtonIndex(), ActionSheet::kNoButton);
}

TEST_F(LMAttributedLabelTest, DeferredDetectionOfAnOlderLongerTextDoesNotBreakTheLabel) {
  const auto label = makeLabel("a long text with www.example.com at its end");
  label->setAutoDetectLinks(true);
  label->setDeferLinkDetection(true);
  EXPECT_FALSE(label->linkAtIndex(20));  // starts the detection; nothing found yet
  // Replaces the text while the detection in the longer one is still under way.
  label->setText("short");
  // "short" has no link, so a list that is not empty must come from the older text. Its range
  // begins at 17, past the five characters now there, and drawing, hit testing and accessibility
  // all have to cope with it. The time limit keeps a missing result from hanging the test.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !label->detectedLinks().empty(); }, 5));
  EXPECT_TRUE(LMRenderViewToImage(*label, true));
  EXPECT_FALSE(label->linkAtPoint({10, 5}));
  // The stale link adds no element; the one counted is the whole text.
  EXPECT_EQ(label->accessibilityElementCount(), 1);
}

TEST_F(LMAttributedLabelTest, AccessibilityElementsPerLinkLineThenTheWholeText) {
  // Width 50: "click here " / "now", the link "here now" on both lines.
  const auto label = makeLabel("click here now", {10, 20, 50, 60});
  label->addLink(url("http://a.example"), {6, 8});
  // The label holds elements and so is not one itself.
  EXPECT_FALSE(label->isAccessibilityElement());
  ASSERT_EQ(label->accessibilityElementCount(), 3);
  const auto first = label->accessibilityElementAtIndex(0);
  EXPECT_EQ(first->accessibilityLabel(), "here now");
  EXPECT_EQ(first->accessibilityTraits(), AccessibilityTraitLink);
  // The label's left edge is 10 and six characters add 30, giving x 40. Five characters make the
  // width 25, and the height is ascent plus descent, 10, not the line's 12.
  EXPECT_EQ(first->frame, (Rect{40, 20, 25, 10}));  // "here " ends the first line
  // The second line starts 12 lower, at 32, and "now" is 15 wide from the label's left edge.
  EXPECT_EQ(label->accessibilityElementAtIndex(1)->frame, (Rect{10, 32, 15, 10}));
  const auto whole = label->accessibilityElementAtIndex(2);
  EXPECT_EQ(whole->accessibilityLabel(), "click here now");
  EXPECT_EQ(whole->frame, (Rect{10, 20, 50, 60}));
  EXPECT_EQ(label->indexOfAccessibilityElement(*whole), 2);
  // An index past the last element gives null.
  EXPECT_EQ(label->accessibilityElementAtIndex(3), nullptr);
}

TEST_F(LMAttributedLabelTest, TouchedLinkIsHighlightedBehindTheText) {
  const auto label = makeLabel("go www.example.com");
  label->setAutoDetectLinks(true);
  label->setHighlightedLinkBackgroundColor(Color::rgba(0, 1, 0));
  // The link starts at x 15 and its first glyph leaves half a point empty, so at 15.1 any ink must
  // be background.
  EXPECT_FALSE(inkAt(*LMRenderViewToImage(*label, true), 15.1f, 0, 10));  // between glyph boxes
  touch(*label, TouchPhase::Began, {20, 5});
  const auto image = LMRenderViewToImage(*label, true);
  EXPECT_TRUE(inkAt(*image, 15.1f, 0, 10));
  EXPECT_FALSE(inkAt(*image, 5.1f, 0, 10));  // "go" is not highlighted
}

}  // namespace

namespace {

TEST_F(LMAttributedLabelTest, InlineImagesAreDrawnInTheirBoxes) {
  const auto context = GraphicsContext::createBitmap({10, 10}, true, 1);
  context->setFillColor(Color::rgba(1, 0, 0));
  context->fillRect({0, 0, 10, 10});
  const auto label = makeLabel("abcd");
  // At the bottom alignment the box stands on the font's descent: the line's full height.
  label->insertImage(context->makeImage(), 2);
  const auto image = LMRenderViewToImage(*label, true);
  // "ab" takes 10 points, so the box spans x 10 to 20, which is columns 20 to 40 at two pixels a
  // point. Rows 1 and 19 lie just inside its top and bottom, and row 21 is below it.
  EXPECT_EQ(image->pixelAt(30, 10), (Image::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(image->pixelAt(30, 1).red, 255);
  EXPECT_EQ(image->pixelAt(30, 19).red, 255);
  EXPECT_EQ(image->pixelAt(30, 21).alpha, 0);
  EXPECT_EQ(image->pixelAt(41, 10).red, 0);  // "c" follows the box
}

}  // namespace
