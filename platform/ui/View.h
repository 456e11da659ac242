#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerDelegate.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ViewClass.h"

namespace platform {

class Window;
class GestureRecognizer;
class ViewController;

enum AutoresizingMask : std::uint32_t {
  AutoresizingNone = 0,
  AutoresizingFlexibleLeftMargin = 1 << 0,
  AutoresizingFlexibleWidth = 1 << 1,
  AutoresizingFlexibleRightMargin = 1 << 2,
  AutoresizingFlexibleTopMargin = 1 << 3,
  AutoresizingFlexibleHeight = 1 << 4,
  AutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class ViewContentMode {
  ScaleToFill,
  ScaleAspectFit,
  ScaleAspectFill,
  Redraw,
  Center,
  Top,
  Bottom,
  Left,
  Right,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
};

enum ViewAnimationOptions : std::uint32_t {
  ViewAnimationOptionLayoutSubviews = 1 << 0,
  ViewAnimationOptionAllowUserInteraction = 1 << 1,
  ViewAnimationOptionBeginFromCurrentState = 1 << 2,
  ViewAnimationOptionRepeat = 1 << 3,
  ViewAnimationOptionAutoreverse = 1 << 4,
  ViewAnimationOptionCurveEaseInOut = 0 << 16,
  ViewAnimationOptionCurveEaseIn = 1 << 16,
  ViewAnimationOptionCurveEaseOut = 2 << 16,
  ViewAnimationOptionCurveLinear = 3 << 16,
  ViewAnimationOptionTransitionNone = 0 << 20,
  ViewAnimationOptionTransitionCrossDissolve = 5 << 20,
};

enum class ViewAnimationCurve { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

// "No intrinsic size" on an axis.
inline constexpr float kViewNoIntrinsicMetric = -1;

// A rectangle of the screen: geometry in its superview's space, a layer that shows it, ordered
// subviews, a deferred layout pass, drawing, hit testing and animations. Main thread only.
// Views are made with View::make<T>(frame, constructor arguments...).
class View : public Responder,
             public LayerDelegate,
             public AccessibilityElement,
             public std::enable_shared_from_this<View> {
 public:
  template <class T = View, class... Args>
  static std::shared_ptr<T> make(const Rect& frame = {}, Args&&... args) {
    auto view = std::make_shared<T>(std::forward<Args>(args)...);
    view->setUp(frame);
    static_cast<View&>(*view).didSetUp();
    return view;
  }

  View() = default;
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  virtual const ViewClass& metadata() const { return ViewClass::shared(); }
  Layer& layer() const { return *layer_; }
  const std::shared_ptr<Layer>& layerPointer() const { return layer_; }

  int32_t tag() const { return tag_; }
  void setTag(int32_t tag) { tag_ = tag; }
  // This view or the first descendant (depth first) with the tag.
  std::shared_ptr<View> viewWithTag(int32_t tag);

  // Tree.
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  std::shared_ptr<Window> window() const;
  void addSubview(const std::shared_ptr<View>& view);
  void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
  void insertSubviewBelow(const std::shared_ptr<View>& view, const View& sibling);
  void insertSubviewAbove(const std::shared_ptr<View>& view, const View& sibling);
  void bringSubviewToFront(const View& view);
  void sendSubviewToBack(const View& view);
  void removeFromSuperview();
  bool isDescendantOf(const View& view) const;

  // Geometry.
  Rect frame() const;
  void setFrame(const Rect& frame);
  Rect bounds() const { return layer_->bounds(); }
  void setBounds(const Rect& bounds);
  Point center() const { return layer_->position(); }
  void setCenter(Point center);
  AffineTransform transform() const { return layer_->transform().affineTransform(); }
  void setTransform(const AffineTransform& transform);

  std::uint32_t autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(std::uint32_t mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool resizes) { autoresizesSubviews_ = resizes; }
  ViewContentMode contentMode() const { return contentMode_; }
  void setContentMode(ViewContentMode mode);

  // Appearance.
  std::optional<Color> backgroundColor() const { return layer_->backgroundColor(); }
  void setBackgroundColor(std::optional<Color> color) {
    layer_->setBackgroundColor(std::move(color));
  }
  float alpha() const { return layer_->opacity(); }
  void setAlpha(float alpha) { layer_->setOpacity(alpha); }
  bool isHidden() const { return layer_->isHidden(); }
  void setHidden(bool hidden) { layer_->setHidden(hidden); }
  bool isOpaque() const { return layer_->isOpaque(); }
  void setOpaque(bool opaque) { layer_->setOpaque(opaque); }
  bool clipsToBounds() const { return layer_->masksToBounds(); }
  void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  // While a touch is on an exclusive-touch view no other view of the window gets touches.
  bool isExclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }

  // The controller that manages this view, if any.
  std::shared_ptr<ViewController> viewController() const { return viewController_.lock(); }

  // Responder: the chain goes up the superviews, through the controller of a view that has one;
  // the first responder is kept by the window.
  std::shared_ptr<Responder> nextResponder() const override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool isFirstResponder() const override;

  // Gesture recognizers see this view's touches (and its subviews') before it does.
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
    return gestureRecognizers_;
  }
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const GestureRecognizer& recognizer);

  // Layout.
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // Lays out now whatever needs it, from the outermost superview that does down.
  void layoutIfNeeded();
  virtual void layoutSubviews() {}
  virtual Size sizeThatFits(Size size) const;
  void sizeToFit();
  virtual Size intrinsicContentSize() const {
    return {kViewNoIntrinsicMetric, kViewNoIntrinsicMetric};
  }

  // Drawing.
  void setNeedsDisplay() { layer_->setNeedsDisplay(); }
  void setNeedsDisplayInRect(const Rect& /*rect*/) { layer_->setNeedsDisplay(); }
  // Draws into the current context (GraphicsContextStack) in bounds coordinates; views whose
  // metadata says drawsContent get a backing bitmap at the screen's scale.
  virtual void drawRect(const Rect& rect);

  // Hit testing: the deepest view under the point (in this view's bounds) that takes touches,
  // or null; hidden, nearly transparent, interaction-disabled and animating views (unless the
  // animation allows interaction) are passed over with their subviews.
  virtual std::shared_ptr<View> hitTest(Point point);
  virtual bool pointInside(Point point) const;

  // Conversion; a null view means this view's window (or screen, for a view in none).
  Point convertPointToView(Point point, const View* view) const;
  Point convertPointFromView(Point point, const View* view) const;
  Rect convertRectToView(const Rect& rect, const View* view) const;
  Rect convertRectFromView(const Rect& rect, const View* view) const;

  // The bounds drawn into a new image at the screen's scale; transparent unless opaque.
  std::shared_ptr<const Image> snapshotImage(bool keepsTransparency = true);

  // Hooks, in the order the platform calls them.
  virtual void willMoveToSuperview(const std::shared_ptr<View>& /*newSuperview*/) {}
  virtual void willMoveToWindow(const std::shared_ptr<Window>& /*newWindow*/) {}
  virtual void didMoveToWindow() {}
  virtual void didMoveToSuperview() {}
  virtual void didAddSubview(const std::shared_ptr<View>& /*subview*/) {}
  virtual void willRemoveSubview(const std::shared_ptr<View>& /*subview*/) {}
  // Right after setFrame or setBounds changed the bounds' size, once subviews have autoresized.
  virtual void didChangeBoundsSize(Size /*oldSize*/) {}

  // Block animations: changes made in `animations` animate; completion gets whether every
  // animation ran to its end.
  static void animate(double duration, double delay, std::uint32_t options,
                      const std::function<void()>& animations,
                      std::function<void(bool finished)> completion = {});
  static void animate(double duration, const std::function<void()>& animations,
                      std::function<void(bool finished)> completion = {});
  // A transition of the whole view: with the cross-dissolve option the changes are made at once
  // and what the view showed before fades into them; otherwise they animate as in animate().
  static void transition(const std::shared_ptr<View>& view, double duration, std::uint32_t options,
                         const std::function<void()>& changes,
                         std::function<void(bool finished)> completion = {});
  // Begin/commit style.
  static void beginAnimations();
  static void setAnimationDuration(double duration);
  static void setAnimationDelay(double delay);
  static void setAnimationCurve(ViewAnimationCurve curve);
  static void setAnimationBeginsFromCurrentState(bool fromCurrentState);
  static void setAnimationDidStop(std::function<void(bool finished)> didStop);
  static void commitAnimations();
  static bool areAnimationsEnabled();
  static void setAnimationsEnabled(bool enabled);
  static void performWithoutAnimation(const std::function<void()>& changes);

  // LayerDelegate.
  bool drawsLayer(const Layer& layer) const override;
  void drawLayer(Layer& layer, GraphicsContext& context) override;
  std::optional<std::shared_ptr<Animation>> actionForLayer(Layer& layer,
                                                           std::string_view key) override;

  // Maps this view's bounds to the screen (through its window), by the model values.
  AffineTransform transformToScreen() const;

  // For View::make; sets up the layer from the metadata. Subclasses that need the view owned
  // (to hand out weak references) finish their set-up here after the base.
  virtual void setUp(const Rect& frame);

 protected:
  // Runs once from make() right after setUp(): the layer exists and shared_from_this() works,
  // neither of which holds in a constructor. Overrides call the superclass's first.
  virtual void didSetUp() {}
  std::shared_ptr<Responder> responderPointer() override { return shared_from_this(); }
  // Window overrides: a window is its own window.
  virtual std::shared_ptr<Window> windowForSubtree() const;
  void notifyWindowChange(const std::shared_ptr<Window>& from, const std::shared_ptr<Window>& to,
                          bool will);

 private:
  friend class ViewController;

  // `mover`: the nearest controller whose view moves along, which tells its children itself.
  void notifyWindowChange(const std::shared_ptr<Window>& from, const std::shared_ptr<Window>& to,
                          bool will, const ViewController* mover);
  void resizeSubviews(Size oldSize);
  void autoresize(Size oldSuperSize, Size newSuperSize);
  void layoutBelow();
  void detach(bool notifySuperview);
  void placeSublayer(const View& view, std::size_t index);

  std::shared_ptr<Layer> layer_;
  std::weak_ptr<View> superview_;
  std::weak_ptr<ViewController> viewController_;
  std::vector<std::shared_ptr<View>> subviews_;
  int32_t tag_ = 0;
  std::uint32_t autoresizingMask_ = AutoresizingNone;
  bool autoresizesSubviews_ = true;
  ViewContentMode contentMode_ = ViewContentMode::ScaleToFill;
  bool userInteractionEnabled_ = true;
  bool exclusiveTouch_ = false;
  std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
  bool needsLayout_ = false;
  bool animationAllowsInteraction_ = false;
};

}  // namespace platform
