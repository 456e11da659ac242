/*
 * Declares the spinner view, its styles and the class metadata that metadata() hands out. The
 * style, colour and two flags are the view's whole own state, and the rotation itself lives on the
 * layer.
 */
#pragma once

#include "platform/gfx/Color.h"
#include "platform/ui/View.h"

namespace platform {

// WhiteLarge alone changes the fitting size and Gray alone changes the default colour.
enum class ActivityIndicatorViewStyle { WhiteLarge = 0, White = 1, Gray = 2 };

class ActivityIndicatorViewClass : public ViewClass {
 public:
  static const ActivityIndicatorViewClass& shared();
  std::string_view name() const override { return "ActivityIndicatorView"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
  bool drawsContent() const override { return true; }
};

// A spinner: twelve spokes turned a step at a time by a repeating rotation while animating;
// hidden when stopped unless told otherwise.
class ActivityIndicatorView : public View {
 public:
  explicit ActivityIndicatorView(
      ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);

  const ViewClass& metadata() const override { return ActivityIndicatorViewClass::shared(); }

  ActivityIndicatorViewStyle style() const { return style_; }
  void setStyle(ActivityIndicatorViewStyle style);
  const Color& color() const { return color_; }
  void setColor(const Color& color);
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);

  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }

  // 20 × 20, or 37 × 37 for the large style.
  Size sizeThatFits(Size size) const override;
  // The empty size has no effect, because sizeThatFits looks at the style and ignores its
  // argument.
  Size intrinsicContentSize() const override { return sizeThatFits({}); }
  void drawRect(const Rect& rect) override;

 protected:
  void didSetUp() override;

 private:
  ActivityIndicatorViewStyle style_;
  // Holds whichever came last, the style's default or a colour set directly.
  Color color_;
  // True from the start, so didSetUp hides a spinner that has not been started.
  bool hidesWhenStopped_ = true;
  // Guards startAnimating and stopAnimating, which makes repeated calls to either do nothing.
  bool animating_ = false;
};

}  // namespace platform
