/*
 * Checks that views handed to a recycler come back by reuse identifier, and that a memory warning
 * discards them. A view goes in through recycleView and comes out through
 * dequeueReusableViewWithIdentifier, which removes it from the store and prepares it for reuse.
 * The recyclers are created on the fixture's notification center, so the fixture has to be set up
 * first. The last two tests cover the recyclable view's initial state and the lookup of the
 * current first responder.
 */
#include "loom/LMViewRecycler.h"

#include <gtest/gtest.h>

#include "loom/LMFirstResponder.h"
#include "loom/LMRecyclableView.h"
#include "loom/tests/LoomTestSupport.h"
#include "platform/ui/Label.h"

using namespace platform;

namespace {

// Counts prepareForReuse calls, so a test can tell that a view was prepared once per dequeue.
class CountingView : public LMRecyclableView {
 public:
  using LMRecyclableView::LMRecyclableView;
  bool prepareForReuse() override {
    ++prepared;
    return true;
  }
  int prepared = 0;
};

// Agrees to take focus, so that becomeFirstResponder can succeed below.
class FocusableView : public View {
 public:
  bool canBecomeFirstResponder() const override { return true; }
};

TEST(LMViewRecyclerTest, DequeuesLastInFirstOutAndPreparesForReuse) {
  loomtest::UiFixture ui;
  const auto recycler = LMViewRecycler::create(&ui.center);
  const auto first = View::make<CountingView>({}, "cell");
  const auto second = View::make<CountingView>({}, "cell");
  recycler->recycleView(first);
  recycler->recycleView(second);

  // Both views share the identifier "cell", and the one recycled last comes out first.
  EXPECT_EQ(recycler->dequeueReusableViewWithIdentifier("cell"), second);
  EXPECT_EQ(second->prepared, 1);
  EXPECT_EQ(recycler->dequeueReusableViewWithIdentifier("cell"), first);
  // Dequeuing took both views out, so a used-up identifier answers null just like one never seen.
  EXPECT_EQ(recycler->dequeueReusableViewWithIdentifier("cell"), nullptr);
  EXPECT_EQ(recycler->dequeueReusableViewWithIdentifier("never"), nullptr);
}

TEST(LMViewRecyclerTest, ViewsWithoutIdentifierAreFiledUnderTheirClassName) {
  loomtest::UiFixture ui;
  const auto recycler = LMViewRecycler::create(&ui.center);
  const auto label = View::make<Label>();
  const auto anonymous = View::make<CountingView>();
  recycler->recycleView(label);
  recycler->recycleView(anonymous);

  // Neither view was given an identifier, so each is found under its metadata class name instead.
  EXPECT_EQ(recycler->dequeueReusableViewWithIdentifier("cell"), nullptr);
  EXPECT_EQ(recycler->dequeueReusableViewWithIdentifier(std::string(label->metadata().name())),
            label);
  EXPECT_EQ(recycler->dequeueReusableViewWithIdentifier(std::string(anonymous->metadata().name())),
            anonymous);
}

TEST(LMViewRecyclerTest, MemoryWarningEmptiesEveryRecycler) {
  loomtest::UiFixture ui;
  // Two recyclers on one center, to show that the warning reaches both and not just the latest.
  const auto one = LMViewRecycler::create(&ui.center);
  const auto two = LMViewRecycler::create(&ui.center);
  one->recycleView(View::make<CountingView>({}, "a"));
  two->recycleView(View::make<CountingView>({}, "b"));
  Application::shared()->receiveMemoryWarning();
  EXPECT_TRUE(one->reuseIdentifiersToRecycledViews().empty());
  EXPECT_EQ(two->dequeueReusableViewWithIdentifier("b"), nullptr);
}

TEST(LMViewRecyclerTest, RecyclableViewIgnoresTheFrameItIsMadeWith) {
  const auto view = View::make<LMRecyclableView>({10, 10, 50, 50});
  // The frame passed to make is dropped; the view starts at zero size.
  EXPECT_EQ(view->frame(), Rect::zero());
  EXPECT_EQ(view->reuseIdentifier(), std::nullopt);
  view->setReuseIdentifier("x");
  EXPECT_EQ(view->reuseIdentifier(), "x");
}

TEST(LMFirstResponderTest, FindsTheKeyWindowsFirstResponderAndForgetsIt) {
  loomtest::UiFixture ui;
  EXPECT_EQ(loom_currentFirstResponder(), nullptr);
  const auto field = View::make<FocusableView>({0, 0, 10, 10});
  ui.window->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_EQ(loom_currentFirstResponder(), field);
  // Giving up focus must clear the lookup even though the view is still in the window.
  field->resignFirstResponder();
  EXPECT_EQ(loom_currentFirstResponder(), nullptr);
}

}  // namespace
