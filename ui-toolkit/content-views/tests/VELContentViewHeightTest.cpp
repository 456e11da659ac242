// Heights for a width, by hand from the fake text engine: a face's advance is 0.5 (regular),
// 0.4 (light) or 0.6 (bold) of the size, its line 1.2 of the size; measured sizes round up. On
// the phone a card pads 15 on each side, so a 320-wide row has 290 for its text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ContentViewTestSupport.h"
#include "platform/core/Error.h"
#include "platform/net/UrlError.h"
#include "ui-toolkit/content-views/VELCheckboxContentViewObject.h"
#include "ui-toolkit/content-views/VELErrorContentView.h"
#include "ui-toolkit/content-views/VELErrorContentViewObject.h"
#include "ui-toolkit/content-views/VELLightErrorContentView.h"
#include "ui-toolkit/content-views/VELLightErrorContentViewObject.h"
#include "ui-toolkit/content-views/VELLoadingContentView.h"
#include "ui-toolkit/content-views/VELLoadingContentViewObject.h"
#include "ui-toolkit/content-views/VELSectionHeaderContentViewObject.h"
#include "ui-toolkit/content-views/VELTextContentView.h"
#include "ui-toolkit/content-views/VELWeightedValueContentView.h"
#include "ui-toolkit/content-views/VELWeightedValueContentViewObject.h"
#include "ui-toolkit/content-views/VELWrappedTextContentViewObject.h"

namespace {

using contentviewtest::blankImage;

// "word" n times, one space apart: nine fit on a 290-wide light-16 line, eight on 266.
std::string words(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += i == 0 ? "word" : " word";
  return text;
}

float heightOf(const std::shared_ptr<VELContentViewObject>& object, float width = 320) {
  const auto lmObject = std::dynamic_pointer_cast<LMObject>(object);
  return object->contentViewClass().heightForObject(lmObject, width).value_or(-1);
}

struct HeightCase {
  const char* name;
  std::function<std::shared_ptr<VELContentViewObject>()> make;
  float height;
};

class ContentViewHeightTest : public ::testing::Test {
 protected:
  contentviewtest::UiFixture ui;

  void expectHeights(const std::vector<HeightCase>& cases) {
    for (const auto& entry : cases) {
      EXPECT_FLOAT_EQ(heightOf(entry.make()), entry.height) << entry.name;
    }
  }
};

template <class T, class... Args>
std::function<std::shared_ptr<VELContentViewObject>()> with(Args... args) {
  return [=] { return std::make_shared<T>(args...); };
}

TEST_F(ContentViewHeightTest, TextRowsMeasureTitleDetailAndImage) {
  expectHeights({
      // One light-16 line is 19.2, shown as 20; the padding adds 30.
      {"title", with<VELTextContentViewObject>(std::string("Hello")), 50},
      // The detail's regular-13 line is 15.6, shown as 16.
      {"title and detail",
       with<VELTextContentViewObject>(std::string("Hello"), std::string("World")), 66},
      {"no texts", with<VELTextContentViewObject>(), 30},
      // One line at most: twenty words are cut to one line.
      {"long title", with<VELTextContentViewObject>(words(20)), 50},
      {"60-pt image beside one line",
       [] {
         return VELTextContentViewObject::objectWithTitle(std::string("Hi"), blankImage({40, 60}));
       },
       90},
  });
}

TEST_F(ContentViewHeightTest, WrappedTextTakesEveryLine) {
  expectHeights({
      {"one line", with<VELWrappedTextContentViewObject>(std::string("Hello")), 50},
      // 9 + 9 + 2 words: three lines, 57.6 rounded up.
      {"three lines", with<VELWrappedTextContentViewObject>(words(20)), 88},
      {"three lines and a detail",
       with<VELWrappedTextContentViewObject>(words(20), std::string("World")), 104},
  });
}

TEST_F(ContentViewHeightTest, CheckboxLeavesRoomForTheCheckMark) {
  // The check mark is 14 wide: the text has 290 - 24 = 266, where 18 words take three lines
  // instead of two.
  const auto twoLines = [](std::shared_ptr<VELTextContentViewObject> object) {
    object->setNumberOfTextLines(0);
    return object;
  };
  expectHeights({
      {"one line", [] { return VELCheckboxContentViewObject::objectWithText("Hello", true, 1); },
       50},
      {"text row of 18 words",
       [&] { return twoLines(std::make_shared<VELTextContentViewObject>(words(18))); }, 69},
      {"checkbox of 18 words",
       [&] { return twoLines(VELCheckboxContentViewObject::objectWithText(words(18), false, 2)); },
       88},
  });
}

TEST_F(ContentViewHeightTest, SectionHeaderShrinksItsTitleToOneLine) {
  expectHeights({
      // Light 20: a 24-pt line.
      {"short", with<VELSectionHeaderContentViewObject>(std::string("Devices")), 54},
      // 290 / 8 = 36 characters fit at 20; 40 characters fit at 18 (7.2 each), whose line is
      // 21.6, shown as 22.
      {"shrunk", with<VELSectionHeaderContentViewObject>(std::string(40, 'x')), 52},
      // Not even the 15-pt minimum fits: the line stays at 15 and is cut, 18 tall.
      {"at the minimum", with<VELSectionHeaderContentViewObject>(std::string(60, 'x')), 48},
  });
}

TEST_F(ContentViewHeightTest, LoadingRowIsOneStandardRow) {
  expectHeights({
      {"loading", [] { return VELLoadingContentViewObject::loadingContentViewObject(); }, 44},
  });
}

TEST_F(ContentViewHeightTest, ErrorRowsStackImageTextsAndButton) {
  // The error image is 24 tall; a bold-14 or regular-14 line is 16.8, measured as 17.
  const auto handler = [] {};
  expectHeights({
      // 25 + 24 + 15 + 17 + 25
      {"title", [] { return VELErrorContentViewObject::objectWithTitle(std::string("Oops")); },
       106},
      // 25 + 24 + 15 + 17 + 5 + 17 + 25
      {"title and detail",
       [] {
         return VELErrorContentViewObject::objectWithTitle(std::string("Oops"),
                                                           std::string("Try later"));
       },
       128},
      // The button and its divider: 60 + 1.
      {"with a handler",
       [&] { return VELErrorContentViewObject::objectWithTitle(std::string("Oops"), handler); },
       167},
      {"button title but nobody to tell",
       [] {
         auto object = VELErrorContentViewObject::objectWithTitle(std::string("Oops"));
         object->setButtonTitle(std::string("Try again"));
         return object;
       },
       106},
      {"only a button",
       [&] {
         auto object = std::make_shared<VELErrorContentViewObject>();
         object->setButtonTitle(std::string("Try again"));
         object->setErrorHandler(handler);
         return object;
       },
       60},
  });
}

TEST_F(ContentViewHeightTest, WeightedValueRowsTakeTheTallerTextAndATouchTarget) {
  const auto weighted = [](std::string title, std::string value, float left, float right) {
    auto object = std::make_shared<VELWeightedValueContentViewObject>(title, value);
    object->setLeftTextWeight(left);
    object->setRightTextWeight(right);
    return object;
  };
  expectHeights({
      // The title's 20 over the value's 16, padded.
      {"both texts", [&] { return weighted("Name", "Value", 1, 1); }, 50},
      {"no texts", [&] { return weighted("", "", 1, 1); }, 0},
      {"both weights 0", [&] { return weighted("Name", "Value", 0, 0); }, 0},
      // 20 + 10 of padding is below the touch minimum.
      {"touch minimum",
       [&] {
         auto object = weighted("Name", "Value", 1, 1);
         object->setPadding({5, 5, 5, 5});
         return object;
       },
       44},
  });
}

TEST(WeightedValueWidthTest, WidthsAreSharedByWeight) {
  contentviewtest::UiFixture ui;
  const auto& cls = VELWeightedValueContentViewClass::shared();
  struct Case {
    float left, right, width, expectedLeft, expectedRight;
  };
  for (const auto& c : std::vector<Case>{
           {1, 2, 100, 33, 67}, {1, 1, 101, 50, 51}, {0, 0, 100, 0, 0}, {-1, -1, 100, 50, 50}}) {
    VELWeightedValueContentViewObject object(std::string("a"), std::string("b"));
    object.setLeftTextWeight(c.left);
    object.setRightTextWeight(c.right);
    const auto [left, right] = cls.calculateMaxWidths(&object, c.width);
    EXPECT_FLOAT_EQ(left, c.expectedLeft) << c.left << ":" << c.right;
    EXPECT_FLOAT_EQ(right, c.expectedRight) << c.left << ":" << c.right;
  }
}

TEST(ErrorObjectTest, FactoriesPickTitlesByError) {
  contentviewtest::UiFixture ui;
  using platform::UrlError;
  struct Case {
    platform::Error error;
    std::string title;
  };
  const std::vector<Case> networkCases{
      {UrlError::make(UrlError::kNotConnectedToInternet), "No network connection"},
      {UrlError::make(UrlError::kNetworkConnectionLost), "No network connection"},
      {UrlError::make(UrlError::kTimedOut), "The server could not be reached"},
  };
  for (const auto& c : networkCases) {
    const auto object = VELErrorContentViewObject::objectWithNetworkError(c.error);
    EXPECT_EQ(object->title(), c.title) << c.error.code();
    EXPECT_FALSE(object->buttonTitle());
    EXPECT_TRUE(object->errorImage());
  }
  const auto other =
      VELErrorContentViewObject::objectWithError(platform::Error("SomeDomain", 3), [] {});
  EXPECT_EQ(other->title(), "Something went wrong");
  EXPECT_EQ(other->buttonTitle(), "Try again");
  EXPECT_TRUE(other->wantsButton());
  const auto url =
      VELErrorContentViewObject::objectWithError(UrlError::make(UrlError::kTimedOut), [] {});
  EXPECT_EQ(url->title(), "The server could not be reached");

  // The light kind's factories make light objects, shown by the light view.
  const auto light = VELLightErrorContentViewObject::objectWithNetworkError(
      UrlError::make(UrlError::kNotConnectedToInternet));
  EXPECT_EQ(light->title(), "No network connection");
  EXPECT_TRUE(light->errorImage());
  EXPECT_EQ(&light->contentViewClass(), &VELLightErrorContentViewClass::shared());
}

}  // namespace
