/*
 * Checks what the content views look like once they show an object: label and button frames, fonts
 * and colours, accessibility, highlighting, reuse and delegate calls. Most tests build an object
 * and pass it to show(), which makes the view from the object's own class, sizes it, fills it and
 * lays it out, so frames can be read at once. The expected frames are worked out by hand from the
 * fake text engine's line heights and a row 320 wide. Small counting delegates record the calls
 * that objects and views send out.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ContentViewTestSupport.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Control.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/content-views/VELCheckboxContentView.h"
#include "ui-toolkit/content-views/VELCheckboxContentViewObject.h"
#include "ui-toolkit/content-views/VELErrorContentView.h"
#include "ui-toolkit/content-views/VELErrorContentViewObject.h"
#include "ui-toolkit/content-views/VELLoadingContentView.h"
#include "ui-toolkit/content-views/VELLoadingContentViewObject.h"
#include "ui-toolkit/content-views/VELSectionHeaderContentView.h"
#include "ui-toolkit/content-views/VELSectionHeaderContentViewObject.h"
#include "ui-toolkit/content-views/VELTextContentView.h"
#include "ui-toolkit/content-views/VELTextContentViewObject.h"

namespace {

using platform::Rect;

class ContentViewLayoutTest : public ::testing::Test {
 protected:
  // A view of the object's class, showing it, laid out in 320 x height.
  template <class T = VELTextContentView>
  std::shared_ptr<T> show(const LMObjectPtr& object, float height = 100) {
    // Casting to a reference throws if the object is not a content view object, which fails the
    // test at once instead of passing on a null.
    const auto& cls = dynamic_cast<VELContentViewObject&>(*object).contentViewClass();
    // T has to be the type this class makes or a base of it; any other type gives null here, and
    // the next line would use it.
    auto view = std::dynamic_pointer_cast<T>(cls.makeContentView());
    // The size comes first and the layout last, because the layout depends on both the bounds and
    // the object's texts.
    view->setFrame({0, 0, 320, height});
    view->updateViewWithObject(object);
    view->layoutIfNeeded();
    return view;
  }

  // GoogleTest builds a new fixture object for each test, so no screen, clock or application state
  // carries over from one test to the next.
  contentviewtest::UiFixture ui;
};

TEST_F(ContentViewLayoutTest, TextViewPlacesLabelsByVerticalAlignment) {
  // In 320 x 100 the text area is (15, 15, 290, 70); title 20 and detail 16 tall.
  struct Case {
    std::int32_t alignment;
    float titleY;
  };
  // The two texts are 36 tall together in an area from 15 to 85. Alignment 0 centres them at 15 +
  // (70 - 36) / 2 = 32, 1 puts them at the top, and 2 puts them at the bottom, at 85 - 36 = 49.
  for (const auto& c : {Case{0, 32}, Case{1, 15}, Case{2, 49}}) {
    auto object =
        VELTextContentViewObject::objectWithTitle(std::string("Hello"), std::string("World"));
    object->setContentVerticalAlignment(c.alignment);
    const auto view = show(object);
    EXPECT_EQ(view->textLabel()->frame(), (Rect{15, c.titleY, 290, 20})) << c.alignment;
    EXPECT_EQ(view->detailTextLabel()->frame(), (Rect{15, c.titleY + 20, 290, 16})) << c.alignment;
  }
}

TEST_F(ContentViewLayoutTest, ObjectOverridesTheClassLook) {
  const auto resources = VELResources::sharedInstance();
  // An object that sets nothing shows the class defaults, the baseline for the overrides below.
  auto plain = VELTextContentViewObject::objectWithTitle(std::string("Hello"));
  const auto plainView = show(plain);
  EXPECT_EQ(plainView->textLabel()->font(), resources->cardTextFont());
  EXPECT_EQ(plainView->textLabel()->numberOfLines(), 1);
  EXPECT_EQ(plainView->textLabel()->textColor(), resources->darkTextColor());

  auto object = VELTextContentViewObject::objectWithTitle(std::string("Hello"));
  const auto font = resources->textFontWithSize(20);
  object->setTextFont(font);
  object->setTextColor(platform::Color::rgba(1, 0, 0));
  object->setNumberOfTextLines(3);
  object->setPadding({5, 7, 5, 7});
  const auto view = show(object);
  EXPECT_EQ(view->textLabel()->font(), font);
  EXPECT_EQ(view->textLabel()->textColor(), platform::Color::rgba(1, 0, 0));
  EXPECT_EQ(view->textLabel()->numberOfLines(), 3);
  // A regular-20 line is 24 tall, centred in 100 less 10 of padding.
  EXPECT_EQ(view->textLabel()->frame(), (Rect{7, 38, 306, 24}));
  // 24 for the line and 5 + 5 for the object's own padding. A text row has no touch minimum that
  // would raise this to 44.
  EXPECT_FLOAT_EQ(*object->contentViewClass().heightForObject(object, 320), 34);
}

// A style sheet that spaces title and detail apart.
class SpacedTextContentViewClass : public VELTextContentViewClass {
 public:
  // Any gap other than zero would do; 7 is easy to spot in the sums below.
  float verticalDistanceBetweenLabels() const override { return 7; }
};

TEST_F(ContentViewLayoutTest, LabelGapCountsOnlyBetweenTwoTexts) {
  // The heights are asked of this local class directly, since the objects' own contentViewClass()
  // would lead to the ordinary text class without the gap.
  const SpacedTextContentViewClass spaced;
  const auto both =
      VELTextContentViewObject::objectWithTitle(std::string("Hello"), std::string("World"));
  const auto titleOnly =
      VELTextContentViewObject::objectWithTitle(std::string("Hello"), std::string(""));
  EXPECT_FLOAT_EQ(*spaced.heightForObject(both, 320), 20 + 7 + 16 + 30);
  // An empty detail counts as no detail, so both its line and the gap disappear: 50 instead of 73.
  EXPECT_FLOAT_EQ(*spaced.heightForObject(titleOnly, 320), 20 + 30);
}

TEST_F(ContentViewLayoutTest, DisabledObjectCoversTheViewUntilEnabled) {
  auto object = VELTextContentViewObject::objectWithTitle(std::string("Hello"));
  object->setEnabled(false);
  const auto view = show(object);
  // Held here so that its superview can still be checked after the view has dropped it.
  const auto overlay = view->transparentOverlay();
  // Stops the test when there is no overlay, because the lines below dereference it.
  ASSERT_TRUE(overlay);
  // The last subview is drawn on top, so the overlay has to come after the labels to cover them.
  EXPECT_EQ(view->subviews().back(), overlay);
  EXPECT_EQ(overlay->frame(), view->bounds());
  EXPECT_EQ(overlay->backgroundColor(), platform::Color::white(1, 0.5f));
  EXPECT_FALSE(view->isUserInteractionEnabled());
  EXPECT_TRUE(view->accessibilityTraits() & platform::AccessibilityTraitNotEnabled);

  // A reused view may show an enabled object next, so the overlay, the blocked interaction and the
  // trait all have to go.
  view->prepareForReuse();
  EXPECT_FALSE(view->transparentOverlay());
  EXPECT_EQ(overlay->superview(), nullptr);
  EXPECT_TRUE(view->isUserInteractionEnabled());
  EXPECT_FALSE(view->accessibilityTraits() & platform::AccessibilityTraitNotEnabled);
}

TEST_F(ContentViewLayoutTest, AccessibilityJoinsTitleAndDetail) {
  auto object = VELTextContentViewObject::objectWithTitle(
      std::string("Hello"), std::string("World"), platform::AccessibilityTraitButton);
  object->setAccessibilityIdentifier(std::string("row"));
  const auto view = show(object);
  EXPECT_EQ(view->accessibilityLabel(), "Hello, World");
  EXPECT_EQ(view->accessibilityTraits(), platform::AccessibilityTraitButton);
  EXPECT_EQ(view->accessibilityIdentifier(), "row");
  // An empty title yields no label at all rather than an empty string.
  EXPECT_EQ(show(VELTextContentViewObject::objectWithTitle(std::string("")))->accessibilityLabel(),
            std::nullopt);

  // A header joins whatever is present, empty or not, and reads as a header only.
  const auto header = show(std::make_shared<VELSectionHeaderContentViewObject>(
      std::string("Devices"), std::string(""), nullptr, platform::AccessibilityTraitButton));
  EXPECT_EQ(header->accessibilityLabel(), "Devices, ");
  // The button trait given to the object does not come through.
  EXPECT_EQ(header->accessibilityTraits(), platform::AccessibilityTraitHeader);
  EXPECT_FALSE(header->isUserInteractionEnabled());
}

TEST_F(ContentViewLayoutTest, HighlightInACollectionCellClearsOpaqueBackgroundsAndRestoresThem) {
  const auto cell = platform::View::make<platform::CollectionViewCell>({0, 0, 320, 100});
  const auto view = show(VELTextContentViewObject::objectWithTitle(std::string("Hello")));
  // The view has to sit inside a collection cell before it is highlighted, as the backgrounds are
  // cleared only there.
  cell->contentView()->addSubview(view);
  view->setHighlighted(true);
  // White with an alpha of 0, so whatever the cell draws behind the label shows through.
  EXPECT_EQ(view->textLabel()->backgroundColor(), platform::Color::white(1, 0));
  view->setHighlighted(false);
  EXPECT_EQ(view->textLabel()->backgroundColor(), platform::Color::white(1));

  // Without a cell around it the view still records the highlight, but its label stays opaque.
  const auto loose = show(VELTextContentViewObject::objectWithTitle(std::string("Hello")));
  loose->setHighlighted(true);
  EXPECT_TRUE(loose->isHighlighted());
  EXPECT_EQ(loose->textLabel()->backgroundColor(), platform::Color::white(1));
}

// Counts the calls and keeps the last value, so a test can tell a missing call from one with the
// wrong state.
class CountingCheckboxDelegate : public VELCheckboxContentViewDelegate {
 public:
  void checkboxObject(VELCheckboxContentViewObject&, bool checked) override {
    ++calls;
    last = checked;
  }
  int calls = 0;
  bool last = false;
};

TEST_F(ContentViewLayoutTest, CheckboxFollowsItsObject) {
  const auto resources = VELResources::sharedInstance();
  const auto object = VELCheckboxContentViewObject::objectWithText("Wi-Fi", false, 4);
  const auto view = show<VELCheckboxContentView>(object);
  // Showing the object makes the view its delegate. That is how setChecked() below changes the
  // view without another updateViewWithObject().
  EXPECT_EQ(object->delegate().get(), view.get());
  EXPECT_EQ(view->checkboxImageView()->image(), VELCheckboxContentViewClass::emptyCheckImage());
  // The 14 x 11 check mark sits at the right padding, centred.
  EXPECT_EQ(view->checkboxImageView()->frame(), (Rect{320 - 14 - 15, 44, 14, 11}));

  object->setChecked(true);
  ASSERT_TRUE(view->checkboxImageView()->image());
  // The image is matched to the check mark by size only; the next check rules out the empty one.
  EXPECT_EQ(view->checkboxImageView()->image()->size(), resources->checkmarkImage()->size());
  EXPECT_NE(view->checkboxImageView()->image(), VELCheckboxContentViewClass::emptyCheckImage());
  EXPECT_TRUE(view->accessibilityTraits() & platform::AccessibilityTraitSelected);

  view->prepareForReuse();
  // Reuse has to break the link in both directions, or a later change to the old object would
  // alter a view that already shows another one.
  EXPECT_FALSE(object->delegate());
  EXPECT_FALSE(view->checkboxObject());
}

TEST_F(ContentViewLayoutTest, CheckboxTellsItsDelegateOnlyOfChanges) {
  const auto object = VELCheckboxContentViewObject::objectWithText("Wi-Fi", true, 4);
  const auto delegate = std::make_shared<CountingCheckboxDelegate>();
  object->setDelegate(delegate);
  // The object already starts out checked, so setting the same value again is no change and must
  // stay silent.
  object->setChecked(true);
  EXPECT_EQ(delegate->calls, 0);
  object->setChecked(false);
  EXPECT_EQ(delegate->calls, 1);
  EXPECT_FALSE(delegate->last);
}

class CountingErrorDelegate : public VELErrorContentViewObjectDelegate {
 public:
  void tryAgainButtonWasTappedForObject(VELErrorContentViewObject&) override { ++taps; }
  int taps = 0;
};

TEST_F(ContentViewLayoutTest, ErrorViewStacksItsPartsAboveTheButton) {
  int handled = 0;
  // The handler writes to a local by reference, so it may only run while this test is still on the
  // stack.
  const auto object =
      VELErrorContentViewObject::objectWithTitle(std::string("Oops"), [&] { ++handled; });
  const auto view = show<VELErrorContentView>(object, 167);
  // From the top: 25 of padding, the 24-pt image centred at (320 - 24) / 2 = 148, a gap of 15 and
  // the title at 64. The title ends at 81, and another 25 leads to the divider at 106. The button
  // fills 107 to 167, the full height given to show().
  EXPECT_EQ(view->imageView()->frame(), (Rect{148, 25, 24, 24}));
  EXPECT_EQ(view->textLabel()->frame(), (Rect{15, 64, 290, 17}));
  EXPECT_TRUE(view->detailTextLabel()->isHidden());
  EXPECT_FALSE(view->divider()->isHidden());
  EXPECT_EQ(view->divider()->frame(), (Rect{10, 106, 300, 1}));
  EXPECT_EQ(view->actionButton()->frame(), (Rect{0, 107, 320, 60}));
  EXPECT_EQ(view->actionButton()->titleForState(platform::ControlStateNormal), "Try again");
  // Sent as a control event rather than by calling the view, so the button's connection to the
  // handler is tested too.
  view->actionButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  EXPECT_EQ(handled, 1);
}

TEST_F(ContentViewLayoutTest, ErrorViewWithOnlyAButtonPutsItAtTheTop) {
  const auto delegate = std::make_shared<CountingErrorDelegate>();
  auto object = std::make_shared<VELErrorContentViewObject>();
  object->setButtonTitle(std::string("Try again"));
  object->setDelegate(delegate);
  const auto view = show<VELErrorContentView>(object, 60);
  EXPECT_TRUE(view->imageView()->isHidden());
  // With nothing above the button there is nothing to divide, so the row is just the button's 60
  // without the divider's 1.
  EXPECT_TRUE(view->divider()->isHidden());
  EXPECT_EQ(view->actionButton()->frame(), (Rect{0, 0, 320, 60}));
  // The object has no handler, only a delegate, so this checks the other way a tap is reported.
  view->didTapButton();
  EXPECT_EQ(delegate->taps, 1);
}

TEST_F(ContentViewLayoutTest, ErrorViewHidesTheButtonItsHeightLeavesOut) {
  // A delegate but no button title: the height has no room for the button, so none is shown.
  const auto delegate = std::make_shared<CountingErrorDelegate>();
  auto object = VELErrorContentViewObject::objectWithTitle(std::string("Oops"));
  object->setDelegate(delegate);
  // The same 106 as a title alone: 25 + 24 + 15 + 17 + 25. A button shown here would fall outside
  // the row.
  EXPECT_FLOAT_EQ(*object->contentViewClass().heightForObject(object, 320), 106);
  const auto view = show<VELErrorContentView>(object, 106);
  EXPECT_TRUE(view->actionButton()->isHidden());
  EXPECT_TRUE(view->divider()->isHidden());
}

TEST_F(ContentViewLayoutTest, LoadingViewCentresItsIndicator) {
  auto object = VELLoadingContentViewObject::loadingContentViewObject();
  // A view that has not shown an object yet carries the default identifier; the one set on the
  // object replaces it below.
  const auto fresh = platform::View::make<VELLoadingContentView>();
  EXPECT_EQ(fresh->accessibilityIdentifier(), VELLoadingContentView::kAutomationIdentifier);
  object->setAccessibilityIdentifier(std::string("loading-devices"));
  const auto view = show<VELLoadingContentView>(object, 44);
  EXPECT_EQ(view->accessibilityIdentifier(), "loading-devices");
  EXPECT_TRUE(view->activityIndicatorView()->isAnimating());
  const Rect frame = view->activityIndicatorView()->frame();
  EXPECT_FLOAT_EQ(frame.midX(), 160);
  // The size of the indicator is read from the view, so the test holds whatever size the platform
  // gives it.
  EXPECT_FLOAT_EQ(frame.origin.y, std::floor((44 - frame.size.height) / 2));
  // The loading row ignores highlighting, unlike the text row, which records it even outside a
  // cell.
  view->setHighlighted(true);
  EXPECT_FALSE(view->isHighlighted());
}

TEST_F(ContentViewLayoutTest, DescriptionListsTitleAndSubtitle) {
  const auto object =
      VELTextContentViewObject::objectWithTitle(std::string("Hello"), std::string("World"));
  const std::string description = object->description();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. It
  // stops at 0x because the address differs from run to run; the part after the address is checked
  // separately.
  EXPECT_EQ(description.rfind("<VELTextContentViewObject: 0x", 0), 0u) << description;
  EXPECT_NE(description.find("> {\n  title: \"Hello\",\n  subtitle: \"World\",\n}"),
            std::string::npos)
      << description;
}

}  // namespace
