/*
 * Small helpers for the app's screens: access to the app delegate, sending an action up the
 * responder chain, and laying out a centred column of views.
 */
#include "App/Classes/UI/SetupScreenSupport.h"

#include <cmath>

#include "App/Classes/App/AppDelegate.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "platform/core/Assert.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace setupscreens {

std::shared_ptr<AppDelegate> app() {
  auto delegate = AppDelegate::shared();
  PLATFORM_ASSERT(delegate != nullptr, "The app's screens need the app delegate");
  return delegate;
}

bool sendUpResponderChain(platform::Responder& from, std::string_view action) {
  // The search starts above the sender, so a sender that could perform the action itself is passed
  // over.
  for (auto responder = from.nextResponder(); responder; responder = responder->nextResponder()) {
    if (!responder->canPerformAction(action, &from)) continue;
    responder->performAction(action, &from);
    return true;
  }
  return false;
}

float layOutCentredStack(const std::vector<StackItem>& items, float width, float height,
                         float padTop, float padBottom) {
  float stackHeight = padTop + padBottom;
  for (const auto& item : items) stackHeight += item.gapAbove + item.size.height;
  // A stack of 300 in a height of 500 starts at 100. One of 600 starts at 0 and runs past the
  // bottom, which the caller can tell from the returned height.
  const float top = stackHeight < height ? std::round((height - stackHeight) * 0.5f) : 0;
  const platform::Rect column(0, 0, width, height);
  float y = top + padTop;
  for (const auto& item : items) {
    y += item.gapAbove;
    item.view->setFrame(
        ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(item.size, column, y));
    y += item.size.height;
  }
  return stackHeight;
}

}  // namespace setupscreens
