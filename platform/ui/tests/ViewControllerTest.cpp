/*
 * Drives view controllers through showing, presenting, dismissing, containment, rotation and
 * status bar changes, and compares the callbacks they record with exact expected sequences.
 * RecordingController instances write into one log shared by the scene, so the order between
 * controllers is checked as well as the order within one. Most tests build a ControllerScene,
 * clear the log after setup, act, and look at the log before and after running the loop, which
 * separates what happens during the call from what waits for an animation. The table-driven tests
 * build a fresh scene for each row, so no state carries over between rows.
 */
#include "platform/ui/ViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ControllerTestSupport.h"

namespace platform {
namespace {

using test::ControllerTest;
using test::Log;
using test::RecordingController;
using Controller = std::shared_ptr<RecordingController>;

// A root A in the window with a child B in its view; C and D stand by.
struct ControllerScene : ControllerTest {
  // B is embedded before A becomes the root, so both appear together. The views of C and D are
  // loaded here so that no didLoad entry turns up in a later expectation, and the log is cleared
  // last to drop everything the setup caused.
  explicit ControllerScene(PlatformProfile profile = PlatformProfile::phone())
      : ControllerTest(profile) {
    embed(a, b);
    window->setRootViewController(a);
    c->view();
    d->view();
    log.clear();
  }
  // These are initialised after the ControllerTest base, whose make() they call, and before the
  // constructor body that embeds them.
  Controller a = make("A"), b = make("B"), c = make("C"), d = make("D");
};

// One row of the appearance table. Both logs are compared whole, so an extra callback fails a row
// just as a missing one does, and an empty list asserts silence.
struct AppearanceCase {
  const char* name;
  std::function<void(ControllerScene&)> arrange;  // not logged
  std::function<void(ControllerScene&)> act;
  Log atOnce;      // before the run loop turns
  Log afterwards;  // once animations ended
  PlatformProfile profile = PlatformProfile::phone();
};

// The non-animated rows expect everything during the call and nothing afterwards. The animated
// ones expect the will callbacks at once and the did callbacks only after the loop has run.
TEST(ViewControllerTest, AppearanceCallbacksComeInThePlatformOrder) {
  const AppearanceCase cases[] = {
      {"a root entering a window passes its appearance to the child in its view",
       [](ControllerScene& s) { s.window->setRootViewController(nullptr); },
       [](ControllerScene& s) { s.window->setRootViewController(s.a); },
       {"A willAppear", "B willAppear", "A didAppear", "B didAppear"},
       {}},
      {"a new root: the old one leaves first",
       [](ControllerScene&) {},
       [](ControllerScene& s) { s.window->setRootViewController(s.c); },
       {"A willDisappear", "B willDisappear", "A didDisappear", "B didDisappear", "C willAppear",
        "C didAppear"},
       {}},
      {"a child's view entering and leaving a shown parent's view",
       [](ControllerScene& s) { s.a->addChildViewController(s.c); },
       [](ControllerScene& s) {
         // Both moves happen in one act with no turn of the loop between them, so the full appear
         // and disappear sequence must come synchronously and must not be merged into nothing.
         s.a->view()->addSubview(s.c->view());
         s.c->view()->removeFromSuperview();
       },
       {"C willAppear", "C didAppear", "C willDisappear", "C didDisappear"},
       {}},
      {"a child's view entering a parent outside any window hears nothing",
       [](ControllerScene& s) { s.c->addChildViewController(s.d); },
       [](ControllerScene& s) { s.c->view()->addSubview(s.d->view()); },
       {},
       {}},
      {"a transition between children brackets the animation",
       [](ControllerScene& s) { s.a->addChildViewController(s.c); },
       [](ControllerScene& s) {
         // The animation block is empty, yet the did callbacks still wait for the 0.25 s to pass.
         // The completion entry comes after both of them.
         s.a->transitionFromViewController(
             s.b, s.c, 0.25, 0, [] {},
             [&s](bool finished) {
               s.log.push_back(finished ? "completion finished" : "completion");
             });
       },
       {"B willDisappear animated", "C willAppear animated"},
       {"B didDisappear animated", "C didAppear animated", "completion finished"}},
      {"presenting full screen, animated",
       [](ControllerScene&) {},
       [](ControllerScene& s) {
         // B asks, but A is the one covered: the request climbs to the outermost ancestor, so A
         // and its child B both disappear, parent first.
         s.b->presentViewController(s.c, true, [&s] { s.log.push_back("done"); });
       },
       {"A willDisappear animated", "B willDisappear animated", "C willAppear animated"},
       {"A didDisappear animated", "B didDisappear animated", "C didAppear animated", "done"}},
      {"dismissing, not animated",
       [](ControllerScene& s) { s.a->presentViewController(s.c, false); },
       [](ControllerScene& s) {
         // The presented controller may dismiss itself. The will callbacks of both sides come
         // before the did callbacks of either, and the completion runs after the last didAppear.
         s.c->dismissViewController(false, [&s] { s.log.push_back("done"); });
       },
       {"C willDisappear", "A willAppear", "B willAppear", "C didDisappear", "A didAppear",
        "B didAppear", "done"},
       {}},
      {"dismissing from the presenter takes what the presented presents along",
       [](ControllerScene& s) {
         // Builds a chain in which A presents C and C presents D, so that only D is in view when
         // the act begins.
         s.a->presentViewController(s.c, false);
         s.c->presentViewController(s.d, false);
       },
       [](ControllerScene& s) {
         // Dismissing at A removes C and D together. The two view checks run inside the act,
         // before the loop turns, so the hierarchy must already be restored when the call returns.
         s.a->dismissViewController(false);
         EXPECT_EQ(s.a->view()->superview(), s.window);
         EXPECT_EQ(s.c->view()->superview(), nullptr);
       },
       // C, covered by D, is no longer shown and hears nothing.
       {"D willDisappear", "D didDisappear", "A willAppear", "B willAppear", "A didAppear",
        "B didAppear"},
       {}},
      {"a form sheet on a pad leaves the presenter shown",
       [](ControllerScene& s) {
         // The style is set before presenting because it decides whether the presenter is covered.
         // With a form sheet on a pad, A and B stay in view and so log nothing.
         s.c->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
       },
       [](ControllerScene& s) { s.a->presentViewController(s.c, false); },
       {"C willAppear", "C didAppear"},
       {},
       PlatformProfile::pad()},
  };
  // The log is cleared after arranging and again between the two comparisons, so each list holds
  // only the callbacks of its own phase.
  for (const AppearanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    ControllerScene scene(c.profile);
    c.arrange(scene);
    scene.log.clear();
    c.act(scene);
    EXPECT_EQ(scene.log, c.atOnce);
    scene.log.clear();
    scene.run();
    EXPECT_EQ(scene.log, c.afterwards);
  }
}

// Making a controller does not load its view; the first call to view() does. The second call must
// return the same object, which the single didLoad entry in the final log confirms.
TEST(ViewControllerTest, ViewLoadsOnceOnFirstUseAndLaysOutThroughTheController) {
  ControllerTest t;
  const auto a = t.make("A");
  a->logsLayout = true;
  EXPECT_FALSE(a->isViewLoaded());
  const auto view = a->view();
  EXPECT_EQ(a->view(), view);
  EXPECT_EQ(view->frame(), Rect(0, 0, 320, 568));
  EXPECT_EQ(view->viewController(), a);
  // Marking the view first makes the layout pass due. The pass reaches the controller from its
  // view, giving one willLayout and one didLayout entry.
  view->setNeedsLayout();
  view->layoutIfNeeded();
  EXPECT_EQ(t.log, (Log{"A didLoad", "A willLayout", "A didLayout"}));
}

// Adding a child tells it only that it will move, and removing it tells it only that it did. The
// other half of each pair is left to the container, so the first log entry comes from the add, the
// second from the direct call and the third from the removal.
TEST(ViewControllerTest, ContainmentTellsOnlyWhatThePlatformTells) {
  ControllerTest t;
  const auto a = t.make("A"), b = t.make("B");
  a->addChildViewController(b);
  EXPECT_EQ(b->parentViewController(), a);
  b->willMoveToParentViewController(nullptr);  // the container's part
  b->removeFromParentViewController();
  EXPECT_EQ(t.log, (Log{"B willMoveTo parent", "B willMoveTo none", "B didMoveTo none"}));
  EXPECT_TRUE(a->childViewControllers().empty());

  // The responder chain runs from a child's view through the child to the parent's view.
  ControllerTest::embed(a, b);
  // With B's view inside A's view, an event that B's view does not handle goes to B before it
  // reaches A's view.
  EXPECT_EQ(b->view()->nextResponder(), b);
  EXPECT_EQ(b->nextResponder(), a->view());
}

// Follows one presentation from both ends: the links between the controllers and the place of
// their views in the window must change together, both on presenting and on dismissing.
TEST(ViewControllerTest, PresentationLinksAndViews) {
  ControllerScene s;
  s.b->presentViewController(s.c, false);
  // The outermost ancestor presents; children see it through their ancestors.
  EXPECT_EQ(s.a->presentedViewController(), s.c);
  // B reports the same presented controller as A although the link belongs to A, so code in a
  // child can ask without finding its root first.
  EXPECT_EQ(s.b->presentedViewController(), s.c);
  EXPECT_EQ(s.c->presentingViewController(), s.a);
  EXPECT_EQ(s.c->view()->superview(), s.window);
  // A full-screen presentation fills the window, and the presenter's view is taken out of the
  // window instead of being left underneath.
  EXPECT_EQ(s.c->view()->frame(), s.window->bounds());
  EXPECT_EQ(s.a->view()->superview(), nullptr);

  // This presentation is settled, not sliding. A request made during a slide is treated
  // differently, as the takeover test shows.
  s.b->presentViewController(s.d, false);  // already presenting: ignored
  EXPECT_EQ(s.d->presentingViewController(), nullptr);

  s.c->dismissViewController(false);
  EXPECT_EQ(s.a->presentedViewController(), nullptr);
  EXPECT_EQ(s.c->presentingViewController(), nullptr);
  EXPECT_EQ(s.a->view()->superview(), s.window);
  EXPECT_EQ(s.c->view()->superview(), nullptr);
}

// Makes a completion that logs one entry. The text is captured by value, so a temporary string may
// be passed; the scene is captured by reference and must outlive the callback.
std::function<void()> note(ControllerScene& s, const std::string& what) {
  return [&s, what] { s.log.push_back(what); };
}

// One row of the takeover table: a slide is started, a second request arrives while it is under
// way, and the log and the window's contents are checked. The views in the window must match
// exactly, so a view left behind by an interrupted slide fails the row.
struct SlideCase {
  const char* name;
  std::function<void(ControllerScene&)> first;   // starts a slide; not logged
  std::function<void(ControllerScene&)> second;  // 0.1 s later
  Log atOnce;                                    // from the second on, before the loop turns
  Log afterwards;                                // once every slide has ended
  std::function<std::vector<Controller>(ControllerScene&)> shown;  // in the window, bottom up
  PlatformProfile profile = PlatformProfile::phone();
};

// A presentation or dismissal asked for while another still slides takes over from it: the one
// in flight ends there and then, and its slide's end changes nothing; a dismissal that the
// completion of the one ended began is joined. Each completion runs once.
TEST(ViewControllerTest, ATransitionAskedForDuringASlideTakesOverFromIt) {
  // The will callbacks of this presentation fall before the log is cleared, so the rows using it
  // begin with the did callbacks that the second request forces out.
  const auto presentC = [](ControllerScene& s) {
    s.a->presentViewController(s.c, true, note(s, "presented"));
  };
  // Presents without a slide so that C is settled in place, which leaves the dismissal as the only
  // slide in flight when the second request comes.
  const auto presentAndDismissC = [](ControllerScene& s) {
    s.a->presentViewController(s.c, false);
    s.c->dismissViewController(true, note(s, "dismissed"));
  };
  // Ending this slide early runs its completion, which itself begins an animated dismissal before
  // the second request is dealt with. That request then joins the dismissal: an animated one waits
  // for it to end, and one without animation ends it at once.
  const auto presentCDismissedByItsCompletion = [](ControllerScene& s) {
    s.a->presentViewController(s.c, true, [&s] {
      s.c->dismissViewController(true, note(s, "dismissed by the completion"));
    });
  };
  const auto theRoot = [](ControllerScene& s) { return std::vector<Controller>{s.a}; };
  // In the first row the request at 0.1 s finishes the slide in, giving the animated did entries
  // and "presented", and only then dismisses with entries that are not animated. Nothing remains
  // for the loop, so its second list is empty.
  const SlideCase cases[] = {
      {"dismissed without a slide while sliding in",
       presentC,
       [](ControllerScene& s) { s.c->dismissViewController(false, note(s, "dismissed")); },
       {"A didDisappear animated", "B didDisappear animated", "C didAppear animated", "presented",
        "C willDisappear", "A willAppear", "B willAppear", "C didDisappear", "A didAppear",
        "B didAppear", "dismissed"},
       {},
       theRoot},
      {"dismissed with a slide while sliding in",
       presentC,
       [](ControllerScene& s) { s.a->dismissViewController(true, note(s, "dismissed")); },
       {"A didDisappear animated", "B didDisappear animated", "C didAppear animated", "presented",
        "C willDisappear animated", "A willAppear animated", "B willAppear animated"},
       {"C didDisappear animated", "A didAppear animated", "B didAppear animated", "dismissed"},
       theRoot},
      {"a form sheet dismissed without a slide while sliding in",
       [](ControllerScene& s) {
         // A and B never leave the window behind a sheet, so only C's callbacks and the two
         // completions are expected in this row.
         s.c->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
         s.a->presentViewController(s.c, true, note(s, "presented"));
       },
       [](ControllerScene& s) { s.c->dismissViewController(false, note(s, "dismissed")); },
       {"C didAppear animated", "presented", "C willDisappear", "C didDisappear", "dismissed"},
       {},
       theRoot,
       PlatformProfile::pad()},
      {"dismissed again without a slide while sliding out",
       presentAndDismissC,
       [](ControllerScene& s) { s.a->dismissViewController(false, note(s, "dismissed again")); },
       {"C didDisappear animated", "A didAppear animated", "B didAppear animated", "dismissed",
        "dismissed again"},
       {},
       theRoot},
      {"dismissed again with a slide while sliding out",
       presentAndDismissC,
       [](ControllerScene& s) { s.c->dismissViewController(true, note(s, "dismissed again")); },
       {},
       {"C didDisappear animated", "A didAppear animated", "B didAppear animated", "dismissed",
        "dismissed again"},
       theRoot},
      {"dismissed with a slide while sliding in, its completion dismissing too",
       presentCDismissedByItsCompletion,
       [](ControllerScene& s) { s.a->dismissViewController(true, note(s, "dismissed")); },
       {"A didDisappear animated", "B didDisappear animated", "C didAppear animated",
        "C willDisappear animated", "A willAppear animated", "B willAppear animated"},
       {"C didDisappear animated", "A didAppear animated", "B didAppear animated",
        "dismissed by the completion", "dismissed"},
       theRoot},
      {"dismissed without a slide while sliding in, its completion dismissing with one",
       presentCDismissedByItsCompletion,
       [](ControllerScene& s) { s.a->dismissViewController(false, note(s, "dismissed")); },
       {"A didDisappear animated", "B didDisappear animated", "C didAppear animated",
        "C willDisappear animated", "A willAppear animated", "B willAppear animated",
        "C didDisappear animated", "A didAppear animated", "B didAppear animated",
        "dismissed by the completion", "dismissed"},
       {},
       theRoot},
      {"another presented while sliding out",
       presentAndDismissC,
       [](ControllerScene& s) { s.b->presentViewController(s.d, true, note(s, "D presented")); },
       {"C didDisappear animated", "A didAppear animated", "B didAppear animated", "dismissed",
        "A willDisappear animated", "B willDisappear animated", "D willAppear animated"},
       {"A didDisappear animated", "B didDisappear animated", "D didAppear animated",
        "D presented"},
       [](ControllerScene& s) { return std::vector<Controller>{s.d}; }},
  };
  for (const SlideCase& c : cases) {
    SCOPED_TRACE(c.name);
    ControllerScene scene(c.profile);
    c.first(scene);
    // Advances only 0.1 s, leaving the slide unfinished when the second request is made.
    scene.run(0.1);
    scene.log.clear();
    c.second(scene);
    EXPECT_EQ(scene.log, c.atOnce);
    scene.log.clear();
    // Runs on past the time when the interrupted slide would have ended by itself. Any callback it
    // still delivered would show up in the second list.
    scene.run();
    EXPECT_EQ(scene.log, c.afterwards);
    std::vector<std::shared_ptr<View>> views;
    // Controllers are turned into their views so that the window's subviews can be compared for
    // content, count and order in one step.
    for (const auto& controller : c.shown(scene)) views.push_back(controller->view());
    EXPECT_EQ(scene.window->subviews(), views);
  }
}

// Replacing the root must also take down a chain two presentations deep, although neither C nor D
// belongs to the new root.
TEST(ViewControllerTest, ANewRootTakesWhatTheOldOnePresentedAwayWithIt) {
  ControllerScene s;
  s.b->presentViewController(s.c, false);
  s.c->presentViewController(s.d, false);
  s.log.clear();
  // E is made after the log is cleared and its view is not loaded yet, so didLoad appears in the
  // expected list, after D has gone and before E appears. A and B are absent from it because C's
  // presentation had already made them disappear.
  const auto e = s.make("E");
  s.window->setRootViewController(e);
  // C, covered by D, had already disappeared.
  EXPECT_EQ(s.log,
            (Log{"D willDisappear", "D didDisappear", "E didLoad", "E willAppear", "E didAppear"}));
  EXPECT_EQ(s.a->presentedViewController(), nullptr);
  EXPECT_EQ(s.c->presentingViewController(), nullptr);
  EXPECT_EQ(s.c->view()->superview(), nullptr);
  EXPECT_EQ(s.d->view()->superview(), nullptr);
  // The new root is what a touch reaches.
  const auto hit = s.window->hitTest({s.window->bounds().midX(), s.window->bounds().midY()});
  // A view left over from the old presentations would lie over the new root and take this hit at
  // the window's centre.
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit->isDescendantOf(*e->view()));
}

// What a controller presents, and what it keeps alongside, goes once the controller has left its
// window by any road; covered by what it presented it has not left. A controller out of its
// window presents nothing.
TEST(ViewControllerTest, WhatAControllerPresentsGoesWithIt) {
  // The last field says whether the presented controller and the item kept alongside are both
  // expected to go; the two share one fate in every row.
  struct Case {
    const char* name;
    bool covers;  // a page over the whole window, else a sheet beside which B stays shown
    std::function<void(ControllerScene&)> leave;
    bool goes;
  };
  const Case cases[] = {
      {"its view leaves the window", false,
       [](ControllerScene& s) { s.b->view()->removeFromSuperview(); }, true},
      {"it leaves its container while covered", true,
       [](ControllerScene& s) {
         // Taking out the view is not enough while B is covered, as the last row shows. Leaving
         // the parent as well is what makes the departure final.
         s.b->view()->removeFromSuperview();
         s.b->removeFromParentViewController();
       },
       true},
      {"the window takes a new root while it is covered", true,
       [](ControllerScene& s) { s.window->setRootViewController(s.d); }, true},
      {"its view moves within the window", false,
       [](ControllerScene& s) {
         // The view is out of the window only between these two calls, before the loop turns. Such
         // a passing absence must not count as leaving.
         s.b->view()->removeFromSuperview();
         s.a->view()->addSubview(s.b->view());
       },
       false},
      {"its view is taken from its container's while covered, as a screen pushed under", true,
       [](ControllerScene& s) { s.b->view()->removeFromSuperview(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ControllerScene s(PlatformProfile::pad());
    // FullScreen takes A's view, and B's with it, out of the window, while FormSheet leaves both
    // in. The pad profile is what lets the same scene do either.
    s.c->setModalPresentationStyle(c.covers ? ModalPresentationStyle::FullScreen
                                            : ModalPresentationStyle::FormSheet);
    s.b->presentViewController(s.c, true);
    bool takenAway = false;
    // The returned handle has to be held for the callback to stay registered; the block further
    // down shows that dropping it cancels the callback.
    const auto kept = s.b->keepAlongside([&] { takenAway = true; });
    s.run();
    ASSERT_EQ(s.a->presentedViewController(), s.c);
    // Holds in the covered rows too, where B's view has no window: being covered by one's own
    // presentation still counts as being in the hierarchy.
    ASSERT_TRUE(s.b->isInWindowHierarchy());
    c.leave(s);
    s.run();
    // The link, the view and the kept item are checked separately, so a controller that is
    // unlinked but still on screen, or the reverse, is caught.
    EXPECT_EQ(s.c->presentingViewController() == nullptr, c.goes);
    EXPECT_EQ(s.c->view()->window() == nullptr, c.goes);
    EXPECT_EQ(takenAway, c.goes);
  }
  {
    SCOPED_TRACE("a handle dropped first takes nothing away");
    ControllerScene s;
    bool takenAway = false;
    // The handle is released in the same statement that created it, so when B leaves just
    // afterwards there is nothing to call.
    s.b->keepAlongside([&] { takenAway = true; }).reset();
    s.b->view()->removeFromSuperview();
    s.run();
    EXPECT_FALSE(takenAway);
  }
  {
    SCOPED_TRACE("a controller out of its window presents nothing");
    ControllerScene s;
    s.b->view()->removeFromSuperview();
    bool completed = false;
    // The request is dropped entirely: no link is made, C's view does not enter the window and the
    // completion does not run, so a caller cannot rely on the completion to learn of the refusal.
    s.b->presentViewController(s.c, false, [&] { completed = true; });
    s.run();
    EXPECT_EQ(s.a->presentedViewController(), nullptr);
    EXPECT_EQ(s.c->view()->window(), nullptr);
    EXPECT_FALSE(completed);
  }
}

// A container of screens one over the other: those under the top are only covered.
class ScreenStack : public RecordingController {
 public:
  using RecordingController::RecordingController;
  // Lets a container vouch for a child whose view it has taken out. Without this answer such a
  // child could not be told from one that has left.
  bool isChildCovered(const ViewController& child) const override {
    return std::ranges::find(covered, &child) != covered.end();
  }
  // Holds plain pointers that own nothing and are only compared by address. The test adds to the
  // list itself when it covers a screen.
  std::vector<const ViewController*> covered;
};

// A screen covered by another in its container has not left: what it shows stays, and it may
// present more. Once it leaves for good, by any road, what it shows goes.
TEST(ViewControllerTest, AScreenCoveredInItsContainerKeepsWhatItShowsUntilItLeavesForGood) {
  // Builds the stack S, presented by A, with U covered by T. U's view is taken out as a container
  // would do it, and U is then listed as covered, all before the loop turns.
  struct Scene : ControllerScene {
    Scene() : ControllerScene(PlatformProfile::pad()) {
      embed(stack, under);
      a->presentViewController(stack, false);
      embed(stack, top);
      under->view()->removeFromSuperview();
      stack->covered.push_back(under.get());
    }
    std::shared_ptr<ScreenStack> stack = std::make_shared<ScreenStack>(log, "S");
    Controller under = make("U"), top = make("T"), sheet = make("X");
  };
  struct Case {
    const char* name;
    std::function<void(Scene&)> leave;
  };
  const Case cases[] = {
      {"it leaves its container", [](Scene& s) { s.under->removeFromParentViewController(); }},
      {"its container's presentation ends", [](Scene& s) { s.a->dismissViewController(false); }},
      {"the window takes a new root", [](Scene& s) { s.window->setRootViewController(s.d); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    bool takenAway = false;
    const auto kept = s.under->keepAlongside([&] { takenAway = true; });
    s.run();
    // U's view has no superview at this point, so the answer rests on the stack reporting U as
    // covered.
    EXPECT_TRUE(s.under->isInWindowHierarchy());
    s.sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    s.under->presentViewController(s.sheet, false);
    s.run();
    // The sheet hangs from the stack and not from A: the search for a presenter climbs through
    // parents, and S has none because A presents it and does not contain it.
    ASSERT_EQ(s.stack->presentedViewController(), s.sheet);
    EXPECT_FALSE(takenAway);

    // U stays in the covered list in all three rows, so being listed must not keep it in the
    // hierarchy once it has lost its parent or the stack has lost its place in the window.
    c.leave(s);
    s.run();
    EXPECT_FALSE(s.under->isInWindowHierarchy());
    EXPECT_TRUE(takenAway);
    EXPECT_EQ(s.sheet->presentingViewController(), nullptr);
    EXPECT_EQ(s.sheet->view()->window(), nullptr);
  }
}

// A screen's claim on what it presented ends when that presentation ends: the same controller
// presented again by another stays when the first screen leaves.
TEST(ViewControllerTest, AClaimOnAPresentationEndsWithIt) {
  // The form sheet keeps A and B in view throughout, so B leaves only when its view is removed
  // below.
  ControllerScene s(PlatformProfile::pad());
  s.c->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
  s.b->presentViewController(s.c, false);
  s.a->dismissViewController(false);
  s.run();
  s.a->presentViewController(s.c, false);
  // B asked for the first presentation of C, but the current one was asked for by A. If B's
  // earlier claim still held, this removal would take C away.
  s.b->view()->removeFromSuperview();
  s.run();
  EXPECT_EQ(s.a->presentedViewController(), s.c);
  EXPECT_NE(s.c->view()->window(), nullptr);
}

TEST(ViewControllerTest, RotationGoesToRootsPresentedAndLoadedChildren) {
  ControllerScene s;
  s.a->addChildViewController(s.d);  // its view is loaded but elsewhere: still told
  const auto unloaded = s.make("E");
  // E is a child like D but its view was never loaded. It must not appear in the logs below, so a
  // rotation neither informs it nor loads it.
  s.a->addChildViewController(unloaded);
  s.a->presentViewController(s.c, false);
  s.log.clear();

  Application::shared()->rotate(InterfaceOrientation::LandscapeRight);
  // Each phase goes through all the controllers before the next begins: the root, its children in
  // the order they were added, then the presented controller. The didRotate entries are held back
  // until the loop has run.
  EXPECT_EQ(s.log,
            (Log{"A willRotate 4 4", "B willRotate 4 4", "D willRotate 4 4", "C willRotate 4 4",
                 "A willAnimate 4", "B willAnimate 4", "D willAnimate 4", "C willAnimate 4"}));
  // The presented view has its turned size before the loop runs, so code called during the
  // animation already sees the final geometry.
  EXPECT_EQ(s.c->view()->frame(), Rect(0, 0, 568, 320));
  s.log.clear();
  s.run();
  EXPECT_EQ(s.log, (Log{"A didRotate 1", "B didRotate 1", "D didRotate 1", "C didRotate 1"}));
}

// A controller covered by what it presents hears of a turn with its view already at the new
// size and laid out, as one in view does, and comes back in place.
TEST(ViewControllerTest, ACoveredControllerTurnsWithTheInterface) {
  for (const auto& profile : {PlatformProfile::phone(), PlatformProfile::pad()}) {
    ControllerScene s(profile);
    // Copied before the turn, because the expected landscape bounds are this size with width and
    // height exchanged.
    const Size portrait = s.window->bounds().size;
    s.a->presentViewController(s.c, false);
    ASSERT_EQ(s.a->view()->window(), nullptr);
    s.a->logsLayout = true;
    s.log.clear();
    Application::shared()->rotate(InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(s.a->view()->bounds(), Rect(0, 0, portrait.height, portrait.width));
    // Gives the position of an entry's first occurrence, or the log's size when it is absent, so a
    // missing "A didLayout" fails the comparison below.
    const auto at = [&](const std::string& entry) {
      return std::find(s.log.begin(), s.log.end(), entry) - s.log.begin();
    };
    EXPECT_LT(at("A didLayout"), at("A willAnimate 4")) << profile.screenSize.width;
    s.run();
    // Turns back while A is still covered, so A must follow a second rotation out of the window
    // and return with its portrait frame when C is dismissed.
    Application::shared()->rotate(InterfaceOrientation::Portrait);
    s.run();
    s.c->dismissViewController(false);
    EXPECT_EQ(s.a->view()->frame(), Rect({0, 0}, portrait));
  }
}

TEST(ViewControllerTest, PresentedSheetsStayCentredAcrossRotation) {
  ControllerScene s(PlatformProfile::pad());
  s.c->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
  s.a->presentViewController(s.c, false);
  // Centred in 768 by 1024: (768 - 540) / 2 = 114 and (1024 - 620) / 2 = 202. After the turn the
  // same sheet gives (1024 - 540) / 2 = 242 and (768 - 620) / 2 = 74, with its own size unchanged.
  EXPECT_EQ(s.c->view()->frame(), Rect(114, 202, 540, 620));
  Application::shared()->rotate(InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(s.c->view()->frame(), Rect(242, 74, 540, 620));
  EXPECT_EQ(s.a->view()->frame(), Rect(0, 0, 1024, 768));
}

// With the feature off, the screen and window keep their portrait frames in landscape, and the
// root and presented views carry the rotation in their transforms.
TEST(ViewControllerTest, WhereTheScreenDoesNotTurnTheWindowsContentTurns) {
  PlatformProfile older = PlatformProfile::phone();
  older.features.fixedCoordinateSpace = false;
  ControllerScene s(older);
  auto& app = *Application::shared();
  app.rotate(InterfaceOrientation::LandscapeLeft);
  // Presenting and dismissing D takes A's view out and puts it back while the interface is turned.
  // The checks below therefore also cover a view that returned after the rotation.
  s.a->presentViewController(s.d, false);
  s.d->dismissViewController(false);
  s.a->presentViewController(s.c, true);
  s.run();

  EXPECT_EQ(Screen::main()->bounds(), Rect(0, 0, 320, 568));
  EXPECT_EQ(s.window->frame(), Rect(0, 0, 320, 568));
  EXPECT_EQ(s.window->interfaceSize(), Size(568, 320));
  // In portrait coordinates the landscape status bar is a strip down one side: x is 320 - 20 =
  // 300, 20 wide and 568 tall.
  EXPECT_EQ(app.statusBarFrame(), Rect(300, 0, 20, 568));
  for (const auto& view : {s.a->view(), s.c->view()}) {
    EXPECT_EQ(view->bounds(), Rect(0, 0, 568, 320));
    // The centre is half of 320 by 568, the window's own coordinates, while the bounds are 568 by
    // 320. The frame alone would not show that the content is turned.
    EXPECT_EQ(view->center(), Point(160, 284));
    EXPECT_NEAR(view->transform().b, 1, 1e-6);  // a quarter turn
  }
}

TEST(ViewControllerTest, TheDecidingControllerCanHoldTheInterfaceBack) {
  ControllerScene s;
  auto& app = *Application::shared();
  app.rotate(InterfaceOrientation::PortraitUpsideDown);  // not on a phone
  EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::Portrait);

  s.a->presentViewController(s.c, false);
  s.c->autorotates = false;  // the presented controller decides now
  app.rotate(InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::Portrait);
  // Neither willRotate nor didRotate may be the latest entry: a refused turn is not announced.
  EXPECT_TRUE(s.log.empty() || s.log.back().find("Rotate") == std::string::npos);

  s.c->autorotates = true;
  // The device was turned while the controller refused, and that orientation is remembered.
  // Changing the answer has no effect until this call asks again, and no new rotate() is needed.
  ViewController::attemptRotationToDeviceOrientation();
  EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(app.deviceOrientation(), InterfaceOrientation::LandscapeLeft);
}

TEST(ViewControllerTest, StatusBarFollowsTheDecidingControllerAndTheChildItNames) {
  ControllerScene s;
  auto& app = *Application::shared();
  // Records each change reported to the observer. The last check expects three: hidden by B, shown
  // when C takes over, and hidden again after C is dismissed.
  std::vector<bool> hiddenTold;
  const auto token = app.observeStatusBarHidden([&](bool h) { hiddenTold.push_back(h); });

  s.a->statusBarChild = s.b;
  s.b->hidesStatusBar = true;
  // Setting the fields only changes what the controllers would answer, so the update has to be
  // requested. The presentation and dismissal below need no such call, because they change who
  // decides.
  s.a->setNeedsStatusBarAppearanceUpdate();
  EXPECT_TRUE(app.isStatusBarHidden());

  s.c->style = StatusBarStyle::LightContent;
  s.a->presentViewController(s.c, false);
  EXPECT_FALSE(app.isStatusBarHidden());
  EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::LightContent);

  s.c->dismissViewController(false);
  EXPECT_TRUE(app.isStatusBarHidden());
  // C's style goes with C; B's choice to hide the bar returns without being set again.
  EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::Default);
  EXPECT_EQ(hiddenTold, (std::vector<bool>{true, false, true}));
}

TEST(ViewControllerTest, AWindowShownWithItsRootTakesTheRootsStatusBar) {
  ControllerTest t;
  const auto other = Window::make();
  const auto a = t.make("A");
  a->hidesStatusBar = true;
  other->setRootViewController(a);  // hidden yet: decides nothing
  EXPECT_FALSE(Application::shared()->isStatusBarHidden());
  // Showing the window is enough for its root's preference to take effect; no update is requested
  // here.
  other->makeKeyAndVisible();
  EXPECT_TRUE(Application::shared()->isStatusBarHidden());
}

TEST(ViewControllerTest, WithoutControllerBasedStatusBarTheApplicationKeepsItsOwn) {
  PlatformProfile older = PlatformProfile::phone();
  // The profile is changed before the scene is built from it. With the feature off, the root's
  // wish to hide the bar is ignored even after an explicit update request.
  older.features.controllerBasedStatusBar = false;
  ControllerScene s(older);
  s.a->hidesStatusBar = true;
  s.a->setNeedsStatusBarAppearanceUpdate();
  EXPECT_FALSE(Application::shared()->isStatusBarHidden());
}

TEST(ViewControllerTest, ARootSwappedUnderACrossDissolveIsInPlaceAtOnce) {
  ControllerScene s;
  bool finished = false;
  // The change block runs inside this call, so the root is swapped before it returns and its
  // callbacks are the plain ones, not marked animated, although the picture takes 0.5 s to fade.
  View::transition(
      s.window, 0.5, ViewAnimationOptionTransitionCrossDissolve,
      [&] { s.window->setRootViewController(s.c); }, [&](bool done) { finished = done; });
  EXPECT_EQ(s.log, (Log{"A willDisappear", "B willDisappear", "A didDisappear", "B didDisappear",
                        "C willAppear", "C didAppear"}));
  ASSERT_EQ(s.window->subviews().size(), 2u);  // the new root under the old picture
  EXPECT_EQ(s.window->subviews().front(), s.c->view());
  EXPECT_NE(s.window->subviews().back()->layer().contents(), nullptr);
  // Halfway through the 0.5 s the completion must not have run. The next run brings the total to
  // 0.75 s, past the end, after which the old picture is gone and only C's view remains.
  s.run(0.25);
  EXPECT_FALSE(finished);
  s.run(0.5);
  EXPECT_TRUE(finished);
  EXPECT_EQ(s.window->subviews(), std::vector<std::shared_ptr<View>>{s.c->view()});
}

// A is covered by C and its view is out of the window, yet A and its child B are warned as well as
// C. The notification is posted once, not once for each controller.
TEST(ViewControllerTest, MemoryWarningReachesTheWindowsControllers) {
  ControllerScene s;
  s.a->presentViewController(s.c, false);
  s.log.clear();
  int posted = 0;
  const auto token = s.center.addObserver(kApplicationDidReceiveMemoryWarningNotification,
                                          [&](const Notification&) { ++posted; });
  Application::shared()->receiveMemoryWarning();
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(s.log, (Log{"A memoryWarning", "B memoryWarning", "C memoryWarning"}));
}

}  // namespace
}  // namespace platform
