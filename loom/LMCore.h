#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "platform/core/Bundle.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/PlatformProfile.h"
#include "platform/ui/View.h"

namespace platform {
class Button;
class ImageView;
}  // namespace platform

// The small helpers every Loom and toolkit class stands on. Main thread only.

// What a button shows in one control state (normal, highlighted, disabled, selected, and
// highlighted with selected); null leaves that state unset.
using LMStateImageProvider = std::function<std::shared_ptr<const platform::Image>(std::uint32_t)>;
using LMStateColorProvider = std::function<std::optional<platform::Color>(std::uint32_t)>;

// Ask the provider once per state, in the order 0, 1, 2, 4, 5, and hand each answer to the button.
void LMButtonSetStateImages(const LMStateImageProvider& provider, platform::Button& button);
void LMButtonSetStateBackgroundImages(const LMStateImageProvider& provider,
                                      platform::Button& button);
void LMButtonSetStateTitleColors(const LMStateColorProvider& provider, platform::Button& button);

// The smallest touchable width or height, in points.
constexpr float LMMinimumTouchTargetSize() {
  return 44;
}
// Animations that follow a change of the status bar's frame.
constexpr platform::ViewAnimationCurve LMStatusBarFrameChangeCurve() {
  return platform::ViewAnimationCurve::EaseInOut;
}
constexpr double LMStatusBarFrameChangeDuration() {
  return 0.35;
}
// The status bar's thickness in any orientation; 0 while it is hidden.
float LMCurrentStatusBarHeight();
// Between a form cell's content view and its control.
constexpr platform::EdgeInsets LMCellContentPadding() {
  return {10, 10, 10, 10};
}
platform::InterfaceOrientation LMCurrentInterfaceOrientation();
bool LMIsPhoneInLandscape(platform::InterfaceOrientation orientation);

// Rectangle arithmetic: the origin stays unless the name says otherwise.
platform::Rect LMRectReduceSize(const platform::Rect& rect, float dx, float dy);
platform::Rect LMRectEnlargeSize(const platform::Rect& rect, float dx, float dy);
// Moves the left and top edges in; the right and bottom edges stay.
platform::Rect LMRectTrimLeadingEdges(const platform::Rect& rect, float dx, float dy);
platform::Rect LMRectOutsetByInsets(const platform::Rect& rect, const platform::EdgeInsets& insets);
// Floored, so negative when the inner size is the larger.
float LMCenteringOffsetX(platform::Size outerSize, platform::Size innerSize);
float LMCenteringOffsetY(platform::Size outerSize, platform::Size innerSize);
// The view's frame size, centred (floored) in the container's bounds.
platform::Rect LMCenteredFrameForView(const platform::View& view,
                                      const platform::View& containerView);
// A maximum below the minimum is raised to the minimum first.
float LMClampFloat(float value, float minimum, float maximum);

// The image stretched around its middle column and row; null for null.
std::shared_ptr<const platform::Image> LMMidpointStretchableImage(
    const std::shared_ptr<const platform::Image>& image);

// True for a std::vector<std::any> with elements / a std::string with characters.
bool LMIsNonEmptyArray(const std::any& object);
bool LMIsNonEmptyString(const std::any& object);
// A set that neither owns nor compares its members: identity only.
using LMNonRetainingSet = std::unordered_set<const void*>;
LMNonRetainingSet LMCreateNonRetainingMutableSet();
// The relative path under the bundle's directory (the main bundle's when null).
std::string LMResourcePathInBundle(const platform::Bundle* bundle, const std::string& relativePath);

// Idiom answers are asked once per main screen and kept.
bool LMDeviceIsPad();
bool LMDeviceIsPhone();
// Whether views have a tint colour (the newer platforms' look).
bool LMViewsSupportTintColor();
float LMMainScreenScale();
bool LMMainScreenIsHighResolution();

// The view's bounds drawn into a new image at the main screen's scale; opaque unless
// keepsTransparency.
std::shared_ptr<const platform::Image> LMRenderViewToImage(platform::View& view,
                                                           bool keepsTransparency);
// A new image view showing the view's transparent rendering, at the view's frame.
std::shared_ptr<platform::ImageView> LMImageViewFromViewSnapshot(platform::View& view);
