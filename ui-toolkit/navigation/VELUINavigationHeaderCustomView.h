/*
 * Declares a view that owns another view through a shared pointer, counts side insets in its
 * fitting size and places the inner view within the insets.
 */
#pragma once

#include <memory>

#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/View.h"

// Holds a bar button item's custom view inside a header, inset by the content insets.
class VELUINavigationHeaderCustomView : public platform::View {
 public:
  static std::shared_ptr<VELUINavigationHeaderCustomView> make(
      std::shared_ptr<platform::View> customView);

  const std::shared_ptr<platform::View>& customView() const { return customView_; }
  // Null is accepted and leaves the holder empty; sizing then counts no inner size and layout does
  // nothing.
  void setCustomView(std::shared_ptr<platform::View> customView);
  platform::EdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
  void setContentEdgeInsets(const platform::EdgeInsets& insets);

  platform::Size sizeThatFits(platform::Size size) const override;
  void layoutSubviews() override;

 private:
  // May be null, so test it before use.
  std::shared_ptr<platform::View> customView_;
  platform::EdgeInsets contentEdgeInsets_;
};
