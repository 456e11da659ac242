#include "LayoutPass.h"

#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"

namespace platform {
namespace {

// Main thread only: the views waiting for the pass, and whether it is posted.
struct Pending {
  std::vector<std::weak_ptr<View>> views;
  bool posted = false;
};

Pending& pending() {
  static Pending state;
  return state;
}

void runLayoutPass() {
  Pending& state = pending();
  state.posted = false;
  const std::vector<std::weak_ptr<View>> views = std::move(state.views);
  state.views.clear();
  for (const auto& weak : views)
    if (const auto view = weak.lock()) view->layoutIfNeeded();
}

}  // namespace

void scheduleLayoutPass(const std::shared_ptr<View>& view) {
  Pending& state = pending();
  state.views.push_back(view);
  if (state.posted) return;
  state.posted = true;
  RunLoop::main().post(runLayoutPass);
}

}  // namespace platform
