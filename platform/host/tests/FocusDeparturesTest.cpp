#include "internal/FocusDepartures.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::DisplayWindowId;
using platform::FocusDepartures;
using platform::FocusLeaving;

// A display's windows under the root, and which of them are the program's.
struct WindowTree {
  std::map<DisplayWindowId, std::vector<DisplayWindowId>> children;
  std::set<DisplayWindowId> own;

  bool holdsOwnSurface(DisplayWindowId topLevel) const {
    return platform::holdsOwnSurface(
        topLevel,
        [this](DisplayWindowId window) {
          const auto found = children.find(window);
          return found == children.end() ? std::vector<DisplayWindowId>{} : found->second;
        },
        [this](DisplayWindowId window) { return own.contains(window); });
  }
};

// The top-level window under the pointer is the program's where it is one of the program's
// windows or a frame around one, however the manager nests its client; another program's frame,
// or its window, is not, even where that program has windows of its own inside.
TEST(FocusDeparturesTest, AFrameAroundTheProgramsWindowIsTheProgram) {
  WindowTree tree;
  // 10: the program's window, unframed. 20: a frame, its title bar 21 and the client 22, the
  // program's. 30: a frame with a wrapper 31 around the program's client 32. 40: another
  // program's frame around its client 41, which has a subwindow 42. 50: another program's window.
  tree.own = {10, 22, 32, 60};
  tree.children = {{20, {21, 22}}, {30, {33, 31}}, {31, {32}}, {40, {41}}, {41, {42}}};
  // 70: a window nested deeper than any frame nests its client, the program's at the bottom.
  tree.children.merge(std::map<DisplayWindowId, std::vector<DisplayWindowId>>{
      {70, {71}}, {71, {72}}, {72, {73}}, {73, {74}}, {74, {60}}});
  const struct {
    DisplayWindowId topLevel;
    bool program;
  } cases[] = {{10, true},  {20, true}, {30, true}, {40, false},
               {50, false}, {0, false}, {70, false}};
  for (const auto& [topLevel, program] : cases)
    EXPECT_EQ(tree.holdsOwnSurface(topLevel), program) << "top-level " << topLevel;
}

// A departure counts from the moment the display says the keys left the window, whatever the
// focus says when the deactivation is handled; a popup's grab is no departure, and a return
// ends the departure it answers.
TEST(FocusDeparturesTest, TheKeysLeavingAreRecordedWhenTheDisplaySaysSo) {
  struct Step {
    std::vector<FocusLeaving> left;
    bool elsewhereNow;
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
    bool returned;
  } cases[] = {
      {"the menu opened and closed", {{{FocusLeaving::ToAGrab}, false}}, false},
      {"another window, seen at once", {{{FocusLeaving::Outward}, true}}, true},
      {"away and back while busy", {{{FocusLeaving::Outward}, false}}, true},
      {"the menu, then away and back while busy",
       {{{FocusLeaving::ToAGrab}, false}, {{FocusLeaving::Outward}, false}},
       true},
      {"a display that does not tell", {{{}, true}}, true},
      {"the focus within the program", {{{}, false}}, false},
  };
  for (const auto& [name, steps, returned] : cases) {
    FocusDepartures departures;
    for (const auto& [left, elsewhereNow] : steps) {
      for (const auto how : left) departures.keysLeft(how);
      departures.deactivated(elsewhereNow);
    }
    EXPECT_EQ(departures.activated(), returned) << name;
    EXPECT_FALSE(departures.activated()) << name << ": a return answers one departure";
  }
}

}  // namespace
