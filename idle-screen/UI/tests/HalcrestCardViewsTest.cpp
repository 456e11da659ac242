/*
 * Tests the card views on their own, without the home screen around them. A test fills a view
 * object, takes a view from the matching view class at a fixed size, hands it the object and puts
 * it in the test window, then reads frames, texts and hidden states. Changing the object or its
 * device has to be followed by another update, and by a layout pass where frames are read. Some
 * tests also call `prepareForReuse` first, to see that nothing of the former card stays behind.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "idle-screen/UI/HalcrestContentView.h"
#include "idle-screen/UI/HalcrestContentViewObject.h"
#include "idle-screen/UI/HalcrestPromptView.h"
#include "idle-screen/UI/HalcrestPromptViewObject.h"
#include "idle-screen/UI/PlixingView.h"
#include "idle-screen/UI/PlixingViewObject.h"
#include "idle-screen/UI/tests/HalcrestHomeTestSupport.h"
#include "platform/gfx/Image.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/UiTestEnvironment.h"

namespace {

using platform::Rect;

// Records the named actions sent to it.
class ActionRecorder : public platform::Responder,
                       public std::enable_shared_from_this<ActionRecorder> {
 public:
  // Needs a recorder owned by a shared_ptr, as `make_shared` gives; on a plain local object
  // `shared_from_this` would throw.
  std::shared_ptr<Responder> responderPointer() override { return shared_from_this(); }
  // Accepts every action name, so what ends up in the list depends on the button alone.
  bool canPerformAction(std::string_view, const Responder*) const override { return true; }
  void performAction(std::string_view action, Responder*) override { actions.emplace_back(action); }
  std::vector<std::string> actions;
};

template <class View>
std::shared_ptr<View> makeView(const VELContentViewClass& viewClass, float width, float height) {
  // `View` must be the type that the view class makes: a mismatch makes the cast give null, which
  // the next line would dereference.
  auto view = std::dynamic_pointer_cast<View>(viewClass.makeContentView());
  view->setFrame(Rect{0, 0, width, height});
  return view;
}

class HalcrestCardViewsTest : public ::testing::Test {
 protected:
  // Call this once the view has its frame and its object, because the layout pass here sets the
  // frames that the tests read. Later changes to the same view need their own `layoutIfNeeded`.
  void show(const std::shared_ptr<platform::View>& view) {
    env.window->addSubview(view);
    view->layoutIfNeeded();
  }

  kbtest::UiWindowTestEnvironment env;
  platform::UiDriver driver;
};

std::shared_ptr<HalcrestPlixDevice> deviceNamed(const std::string& name) {
  auto device = std::make_shared<HalcrestPlixDevice>();
  device->setFriendlyName(name);
  return device;
}

TEST_F(HalcrestCardViewsTest, PromptButtonsOneCentredAtLeast104WideOrTwoEquallyWideCancelLeft) {
  const auto target = std::make_shared<ActionRecorder>();
  const auto prompt = std::make_shared<HalcrestPromptViewObject>();
  prompt->titleText = "Title";
  prompt->detailText = "Detail";
  prompt->buttonText = "OK";
  prompt->buttonAction = "first:";
  prompt->buttonTarget = target;
  prompt->showWelcomeImage = true;
  const auto view = makeView<HalcrestPromptView>(HalcrestPromptViewClass::shared(), 300, 300);
  view->updateViewWithObject(prompt);
  show(view);
  EXPECT_FALSE(view->welcomeImageView()->isHidden());
  EXPECT_TRUE(view->cancelButton()->isHidden());
  const auto single = view->actionButton()->frame();
  // A text as short as "OK" needs less than the minimum, so the minimum decides the width. With
  // the 104 of the test's name, the button starts at (300 - 104) / 2 = 98.
  EXPECT_EQ(single.size.width, HalcrestPromptView::kMinimumSingleButtonWidth);
  EXPECT_EQ(single.origin.x, std::round((300 - single.size.width) / 2));
  EXPECT_EQ(single.origin.y, view->detailLabel()->frame().maxY() + 20);

  // Reused for a card with a cancel text and another action.
  view->prepareForReuse();
  // Checked before the next update, which would hide the picture anyway: clearing it is the job of
  // `prepareForReuse`.
  EXPECT_TRUE(view->welcomeImageView()->isHidden());
  prompt->showWelcomeImage = false;
  prompt->buttonText = "Yes, go ahead";
  prompt->buttonAction = "second:";
  prompt->cancelText = "No";
  prompt->cancelAction = "cancel:";
  prompt->cancelTarget = target;
  view->updateViewWithObject(prompt);
  view->layoutIfNeeded();
  const auto action = view->actionButton()->frame();
  const auto cancel = view->cancelButton()->frame();
  EXPECT_FALSE(view->cancelButton()->isHidden());
  EXPECT_TRUE(view->welcomeImageView()->isHidden());
  // With the picture gone the title moves up to the top margin, so a hidden picture takes no room.
  EXPECT_EQ(view->titleLabel()->frame().origin.y, HalcrestPromptView::kMargin);
  EXPECT_EQ(action.size, cancel.size);
  EXPECT_EQ(cancel.origin.y, action.origin.y);
  // Each button is centred in its half of the 300 wide card: the halves are 0 to 150 and 150 to
  // 300, with their middles at 75 and 225.
  EXPECT_EQ(cancel.midX(), 75);
  EXPECT_EQ(action.midX(), 225);

  // Both buttons report to the same recorder, so one list shows the order of the taps and would
  // also show a "first:" left over from the first update.
  driver.tap(*view->actionButton());
  driver.tap(*view->cancelButton());
  EXPECT_EQ(target->actions, (std::vector<std::string>{"second:", "cancel:"}))
      << "only the newest action stays on the button";
}

TEST_F(HalcrestCardViewsTest, APromptCardGrowsWithItsDetailSoTheWholeTextShows) {
  const auto prompt = std::make_shared<HalcrestPromptViewObject>();
  prompt->titleText = "Personalise";
  prompt->buttonText = "OK";
  prompt->detailText = "Short.";
  const float width = 300;
  // The same object is measured twice with only the detail text changed, so any growth comes from
  // that text.
  const float oneLine = *HalcrestPromptViewClass::shared().heightForObject(prompt, width);
  prompt->detailText =
      "Show your own photos, the weather for your places and the topics you like on your TV "
      "while your Kestrelbox is idle.";
  const float height = *HalcrestPromptViewClass::shared().heightForObject(prompt, width);
  EXPECT_GT(height, oneLine);

  // The view gets exactly the measured height. If measuring and layout disagreed, the detail would
  // be cut or the button would stick out at the bottom, which the checks below look for.
  const auto view = makeView<HalcrestPromptView>(HalcrestPromptViewClass::shared(), width, height);
  view->updateViewWithObject(prompt);
  show(view);
  const auto& detail = *view->detailLabel();
  // A height of 10000 is more than the text can need, so the answer is the full height of the text
  // when wrapped at the width the label really has.
  const auto whole = detail.sizeThatFits({detail.frame().size.width, 10000});
  EXPECT_GE(detail.frame().size.height, whole.height) << "no line of the detail is cut";
  EXPECT_GE(view->actionButton()->frame().minY(), detail.frame().maxY());
  EXPECT_LE(view->actionButton()->frame().maxY(), height);
}

TEST_F(HalcrestCardViewsTest, ContentCardStacksPictureTitleAndAttributions) {
  halcrest::GetSecondScreenExperienceResponse content;
  content.set_title("Sunrise");
  content.set_settingname("Photos");
  content.add_imageattribution()->set_attributiontext("By someone");
  const auto device = deviceNamed("Kitchen");
  device->setContent(content);
  const auto card = std::make_shared<HalcrestContentViewObject>(device);
  const auto view = makeView<HalcrestContentView>(HalcrestContentViewClass::shared(), 300, 200);
  view->updateViewWithObject(card);
  show(view);
  // No picture yet: the title starts right below the top edge.
  EXPECT_EQ(view->imageView()->frame().size.height, 0);
  EXPECT_EQ(view->titleLabel()->frame().origin.y, HalcrestContentView::kMargin);
  // Stops the test here on a wrong count, since the next check reads the first label.
  ASSERT_EQ(view->attributionLabels().size(), 1u);
  EXPECT_EQ(view->attributionLabels()[0]->frame().origin.y,
            view->titleLabel()->frame().maxY() + HalcrestContentView::kMargin);

  // With a picture and nothing below it the card is exactly as tall as the picture.
  const auto data = hometest::pictureData();
  const auto picture = platform::Image::withData(data, 1);
  device->setThumbnailImage(std::const_pointer_cast<platform::Image>(picture));
  halcrest::GetSecondScreenExperienceResponse bare;
  bare.set_settingname("Photos");
  // The card object stays the same and only its device changes, so the height and the frames below
  // must come from what the device holds now.
  device->setContent(bare);
  // The picture is twice as wide as it is high, so at a width of 300 it is 150 high. The setting
  // name adds nothing to that.
  EXPECT_EQ(HalcrestContentViewClass::shared().heightForObject(card, 300), 150);
  view->prepareForReuse();
  view->updateViewWithObject(card);
  view->layoutIfNeeded();
  EXPECT_EQ(view->imageView()->frame(), (Rect{0, 0, 300, 150}));
  // The strip lies over the lower end of the picture instead of below it: 150 - 40 = 110.
  EXPECT_EQ(view->deviceNameBackground()->frame(), (Rect{0, 110, 300, 40}));
  // The first content had one attribution; its label must not survive the reuse.
  EXPECT_TRUE(view->attributionLabels().empty());
}

TEST_F(HalcrestCardViewsTest, LongNameAndTopicShareTheStripSeventyToThirty) {
  halcrest::GetSecondScreenExperienceResponse content;
  content.set_settingname("A setting with a rather long name indeed");
  const auto device = deviceNamed("The living room television by the big window");
  device->setContent(content);
  const auto view = makeView<HalcrestContentView>(HalcrestContentViewClass::shared(), 300, 200);
  view->updateViewWithObject(std::make_shared<HalcrestContentViewObject>(device));
  show(view);
  // Both texts are too long for their part of the strip, so the split applies. The widths add up
  // to the area less 8, as each label gives up 4, and the topic ends at the right margin.
  const float area = 300 - 2 * HalcrestContentView::kMargin;
  EXPECT_FLOAT_EQ(view->deviceNameLabel()->frame().size.width, 0.7f * area - 4);
  EXPECT_FLOAT_EQ(view->topicLabel()->frame().size.width, 0.3f * area - 4);
  EXPECT_FLOAT_EQ(view->topicLabel()->frame().maxX(), 300 - HalcrestContentView::kMargin);
}

TEST_F(HalcrestCardViewsTest, PlixingCardNamesTheRunningApplication) {
  const auto device = deviceNamed("Den");
  const auto card = std::make_shared<PlixingViewObject>(device);
  const auto view = makeView<PlixingView>(PlixingViewClass::shared(), 300, 65);
  view->updateViewWithObject(card);
  show(view);
  EXPECT_EQ(view->deviceNameLabel()->text(), "Den");
  EXPECT_EQ(view->deviceStatusLabel()->text(), "Ready");
  // Only the id and the name are filled in; the status line of the card needs no more than the
  // name.
  device->setApplicationMetadata(PLXApplicationMetadata("00AA", std::string("Movies"), {}, {}, {}));
  view->updateViewWithObject(card);
  EXPECT_EQ(view->deviceStatusLabel()->text(), "Now showing Movies");
  // The height is the same as the frame given above, so naming an application does not make the
  // card taller.
  EXPECT_EQ(PlixingViewClass::shared().heightForObject(card, 300), 65);
  card->setDisabled(true);
  view->updateViewWithObject(card);
  EXPECT_FLOAT_EQ(view->alpha(), 0.3f);
}

}  // namespace
