/*
 * These tests check the account rows, both the plain one and the chooser's, without a window or a
 * screen. An object made from an identity and a profile source is put into a view of fixed size,
 * and the texts, colours, frames and pictures are read back. The identities are shared with the
 * service, so a change to one shows in the next view built from it. Views already built change
 * through the profile notification, which the last test posts by hand.
 */
#include "Shared/SSOAuth/UI/SSOIdentityContentView.h"

#include <gtest/gtest.h>

#include "Shared/SSOAuth/UI/SSOAccountSelectorIdentityContentView.h"
#include "Shared/SSOAuth/UI/tests/SSOUITestSupport.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/ui/Accessibility.h"
#include "ui-toolkit/common/VELResources.h"

namespace {

// Draws a picture of one colour. The size is in points and the context has scale 2, so {96, 96}
// gives 192 by 192 pixels. The image has to be taken before the context ends, because it is read
// from the current context.
std::shared_ptr<const platform::Image> filled(platform::Size size, const platform::Color& color) {
  platform::GraphicsContextStack::beginImageContext(size, true, 2);
  const auto context = platform::GraphicsContextStack::currentContext();
  context->setFillColor(color);
  context->fillRect({0, 0, size.width, size.height});
  auto image = platform::GraphicsContextStack::imageFromCurrentImageContext();
  platform::GraphicsContextStack::endImageContext();
  return image;
}

// Stands in for the chooser as the rows' delegate and notes the identity of each row whose remove
// button was tapped, in order.
class RemoveListener final : public SSOAccountSelectorIdentityContentViewDelegate {
 public:
  void accountSelectorIdentityContentViewDidTapRemove(
      SSOAccountSelectorIdentityContentViewObject& object) override {
    removed.push_back(object.identity());
  }
  std::vector<std::shared_ptr<SSOIdentity>> removed;
};

class SSOIdentityContentViewTest : public ::testing::Test {
 protected:
  // Both accounts go into the store before the service is made, so that identities() can find
  // them. The second has no full name, which the tests for the unnamed text rely on.
  SSOIdentityContentViewTest() {
    support.storeIdentity("1", "ada@example.com", "Ada");
    support.storeIdentity("2", "anon@example.com");
    service = support.makeService();
  }
  std::shared_ptr<SSOIdentityPrivate> identity(const std::string& userID) {
    return service->identities().at(userID);
  }
  // Lays the view out at once, so frames can be read without a window or a run of the event loop.
  // The view shows the object as it is at this moment; after a change to the object, the tests
  // call this again.
  template <class View>
  std::shared_ptr<View> show(const LMObjectPtr& object) {
    auto view = platform::View::make<View>({0, 0, 320, 90});
    view->updateViewWithObject(object);
    view->layoutIfNeeded();
    return view;
  }
  std::shared_ptr<SSOAccountSelectorIdentityContentViewObject> chooserRow(
      const std::string& userID) {
    return SSOAccountSelectorIdentityContentViewObject::objectWithIdentity(
        identity(userID), service->profileSource(), listener);
  }

  SSOUITestSupport support;
  std::shared_ptr<SSOService> service;
  std::shared_ptr<RemoveListener> listener = std::make_shared<RemoveListener>();
};

TEST_F(SSOIdentityContentViewTest, ShowsNameEmailAndTheUnnamedText) {
  const auto named = show<SSOIdentityContentView>(
      SSOIdentityContentViewObject::objectWithIdentity(identity("1"), service->profileSource()));
  EXPECT_EQ(named->textLabel()->text(), "Ada");
  EXPECT_EQ(named->detailTextLabel()->text(), "ada@example.com");
  const auto unnamed = show<SSOIdentityContentView>(
      SSOIdentityContentViewObject::objectWithIdentity(identity("2"), service->profileSource()));
  EXPECT_EQ(unnamed->textLabel()->text(), "Unnamed account");
  // The height can be asked for without an object: null gives the 90 points that show() uses for
  // its views too.
  EXPECT_EQ(SSOIdentityContentViewClass::shared().heightForObject(nullptr, 500), 90.0f);
}

TEST_F(SSOIdentityContentViewTest, PicturesAreBroughtTo60Points) {
  const auto wide = filled({120, 60}, platform::Color::white(1));
  // The comparison is of pointers: a picture with one side at 60 points comes back as the same
  // object, not as a redrawn copy.
  EXPECT_EQ(SSOIdentityContentViewClass::normalizedImage(wide), wide) << "one side is 60 pt";
  const auto square =
      SSOIdentityContentViewClass::normalizedImage(filled({96, 96}, platform::Color::white(1)));
  EXPECT_EQ(square->size(), (platform::Size{60, 60}));
  EXPECT_EQ(square->scale(), 2.0f) << "at the device scale";

  const auto grey =
      SSOIdentityContentViewObject::disabledImage(*filled({2, 2}, platform::Color::rgba(1, 0, 0)));
  const auto pixel = grey->pixelAt(1, 1);
  EXPECT_EQ(pixel.red, pixel.green);
  EXPECT_EQ(pixel.green, pixel.blue);
  // Pure red weighs 0.3 in the grey, so 0.3 * 255 = 76.5 is expected in each channel, and the
  // tolerance of 2 lets 75 to 78 pass.
  EXPECT_NEAR(pixel.red, 0.3 * 255, 2) << "the red's luminosity";
}

TEST_F(SSOIdentityContentViewTest, UnselectableAccountsAreDimmedOutsideRemoveMode) {
  const auto resources = VELResources::sharedInstance();
  // This changes the service's own identity, so the plain row and the chooser row below both see
  // it.
  identity("1")->setCanSelect(false);
  const auto plain = show<SSOIdentityContentView>(
      SSOIdentityContentViewObject::objectWithIdentity(identity("1"), service->profileSource()));
  EXPECT_EQ(plain->textLabel()->textColor(), resources->lightTextColor());

  const auto row = chooserRow("1");
  EXPECT_TRUE(row->profileImageCircular());
  auto chooser = show<SSOAccountSelectorIdentityContentView>(row);
  EXPECT_EQ(chooser->textLabel()->textColor(), resources->lightTextColor());
  const auto avatar = chooser->imageView()->image();
  ASSERT_NE(avatar, nullptr);
  // On the vertical middle line a circle comes nearest to the top edge. In a picture 120 pixels
  // high this is row 6, still inside a circle that fills the picture.
  const auto pixel = avatar->pixelAt(avatar->pixelWidth() / 2, avatar->pixelHeight() / 20);
  EXPECT_TRUE(pixel.red == pixel.green && pixel.green == pixel.blue)
      << "the default avatar in its grey, disabled form";
  // The row object is kept and a new view is built from it, so the change of colour comes from the
  // editing flag alone; the account remains unselectable.
  row->setEditing(true);
  chooser = show<SSOAccountSelectorIdentityContentView>(row);
  EXPECT_EQ(chooser->textLabel()->textColor(), resources->darkTextColor()) << "remove mode";
}

TEST_F(SSOIdentityContentViewTest, ChooserRowsShowCheckRemoveButtonAndAnnotation) {
  const auto row = chooserRow("1");
  row->setSelected(true);
  auto view = show<SSOAccountSelectorIdentityContentView>(row);
  EXPECT_EQ(view->checkedView()->superview(), view);
  EXPECT_EQ(view->removeButton()->superview(), nullptr);
  EXPECT_TRUE(view->accessibilityTraits() & platform::AccessibilityTraitSelected);
  EXPECT_LE(view->textLabel()->frame().maxX(), view->checkedView()->frame().minX())
      << "the text leaves room for the check";
  EXPECT_EQ(view->subDetailTextLabel()->frame(), platform::Rect())
      << "no annotation, no third line";

  // The annotation belongs to the identity and not to the row, so the same row object shows it the
  // next time a view is filled.
  identity("1")->setFilterAnnotation("Not allowed here");
  view = show<SSOAccountSelectorIdentityContentView>(row);
  EXPECT_EQ(view->subDetailTextLabel()->text(), "Not allowed here");
  EXPECT_GT(view->subDetailTextLabel()->frame().minY(), view->detailTextLabel()->frame().minY());

  row->setEditing(true);
  view = show<SSOAccountSelectorIdentityContentView>(row);
  EXPECT_EQ(view->checkedView()->superview(), nullptr);
  ASSERT_EQ(view->removeButton()->superview(), view);
  EXPECT_EQ(view->removeButton()->currentTitle(), "Remove account");
  EXPECT_EQ(view->removeButton()->accessibilityValue(), "ada@example.com");
  EXPECT_TRUE(view->subDetailTextLabel()->text().empty()) << "no annotation in remove mode";
  // The view is in no window that could receive a touch, so the button's event is sent directly.
  view->removeButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  ASSERT_EQ(listener->removed.size(), 1u);
  EXPECT_EQ(listener->removed[0], identity("1"));
}

TEST_F(SSOIdentityContentViewTest, ShowsTheRowAgainOnlyForItsOwnProfileUpdate) {
  const auto view = show<SSOIdentityContentView>(
      SSOIdentityContentViewObject::objectWithIdentity(identity("2"), service->profileSource()));
  // Changing the name does not touch the existing view, as the old text further down shows. The
  // view reads the name again when a matching notification arrives.
  identity("2")->setUserFullName("Grace");
  // Lets the caller choose sender and identity separately, so that each can be wrong while the
  // other is right.
  const auto post = [&](const void* sender, const std::shared_ptr<SSOIdentity>& who) {
    platform::NotificationCenter::defaultCenter().post(platform::Notification(
        kSSOProfileSourceProfileDidUpdateNotification, static_cast<const SSOProfileSource*>(sender),
        {{kSSOProfileSourceIdentityKey, who}}));
  };
  // Three posts tell the conditions apart: right account from another service's source, wrong
  // account from the right source, then both right. The text changes after the third one.
  const auto other = support.makeService();
  post(other->profileSource().get(), identity("2"));
  post(service->profileSource().get(), identity("1"));
  EXPECT_EQ(view->textLabel()->text(), "Unnamed account");
  post(service->profileSource().get(), identity("2"));
  EXPECT_EQ(view->textLabel()->text(), "Grace");
}

}  // namespace
