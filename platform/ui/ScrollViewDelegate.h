#pragma once

#include <optional>

#include "platform/gfx/Point.h"

namespace platform {

class ScrollView;

// What a scroll view tells and asks its delegate. Notifications answer whether they were
// handled; questions answer empty when not implemented.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;

  // After every change of the content offset: drags, decelerations, animations and calls.
  virtual bool scrollViewDidScroll(ScrollView& /*scrollView*/) { return false; }
  virtual bool scrollViewWillBeginDragging(ScrollView& /*scrollView*/) { return false; }
  // When the finger lifts: the velocity of the content offset in points per second, and the
  // offset where deceleration will stop, which the delegate may replace.
  virtual bool scrollViewWillEndDragging(ScrollView& /*scrollView*/, Point /*velocity*/,
                                         Point& /*targetContentOffset*/) {
    return false;
  }
  // Not implemented: the scroll view scrolls to the top.
  virtual std::optional<bool> scrollViewShouldScrollToTop(ScrollView& /*scrollView*/) {
    return std::nullopt;
  }
};

}  // namespace platform
