/*
 * Supplies free functions that fill in button states, compute rectangles, test loosely typed
 * values, build resource paths and answer questions about the device, screen and status bar. The
 * state kept between calls is one ScreenAnswer inside each of the two idiom questions. Rendering a
 * view borrows the shared graphics context stack, pushing a context and popping it before
 * returning, and the snapshot helper wraps that rendering in an image view.
 */
#include "loom/LMCore.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/gfx/GraphicsContextStack.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

using namespace platform;

namespace {

// The last entry is a combination of two bits, 1 | 4 = 5. Disabled is not combined with another
// state, so providers are not asked about such mixtures.
constexpr std::array<std::uint32_t, 5> kButtonStates{
    ControlStateNormal, ControlStateHighlighted, ControlStateDisabled, ControlStateSelected,
    ControlStateHighlighted | ControlStateSelected};

// A yes/no answer asked once of the main screen, asked again only when another screen became
// the main one (which happens in tests, not in a running application).
class ScreenAnswer {
 public:
  bool get(bool (*ask)(const Screen&)) {
    const auto screen = Screen::main();
    // -1 means not asked yet. Two pointers share an owner when neither orders before the other,
    // which can be tested without locking the weak pointer and stays right after the old screen is
    // gone, even if a new one reuses its address.
    if (answer_ < 0 || screen_.owner_before(screen) || screen.owner_before(screen_)) {
      screen_ = screen;
      answer_ = ask(*screen) ? 1 : 0;
    }
    return answer_ == 1;
  }

 private:
  std::weak_ptr<Screen> screen_;
  int answer_ = -1;
};

}  // namespace

// A null answer is handed to the button too, not skipped. An empty provider throws
// std::bad_function_call.
void LMButtonSetStateImages(const LMStateImageProvider& provider, Button& button) {
  for (const auto state : kButtonStates) button.setImage(provider(state), state);
}

void LMButtonSetStateBackgroundImages(const LMStateImageProvider& provider, Button& button) {
  for (const auto state : kButtonStates) button.setBackgroundImage(provider(state), state);
}

void LMButtonSetStateTitleColors(const LMStateColorProvider& provider, Button& button) {
  for (const auto state : kButtonStates) button.setTitleColor(provider(state), state);
}

float LMCurrentStatusBarHeight() {
  const Rect frame = Application::shared()->statusBarFrame();
  // The shorter side is the thickness whichever way the frame is turned: 320 x 20 and 20 x 480
  // both give 20.
  return std::min(frame.size.width, frame.size.height);
}

InterfaceOrientation LMCurrentInterfaceOrientation() {
  return Application::shared()->statusBarOrientation();
}

bool LMIsPhoneInLandscape(InterfaceOrientation orientation) {
  return LMDeviceIsPhone() && isLandscape(orientation);
}

// Sizes are not clamped: a width of 10 reduced by 15 comes out as -5.
Rect LMRectReduceSize(const Rect& rect, float dx, float dy) {
  return {rect.origin.x, rect.origin.y, rect.size.width - dx, rect.size.height - dy};
}

Rect LMRectEnlargeSize(const Rect& rect, float dx, float dy) {
  return {rect.origin.x, rect.origin.y, rect.size.width + dx, rect.size.height + dy};
}

// With dx 10, a rectangle at x 0 and 100 wide becomes x 10 and 90 wide, so its right edge is still
// at 100.
Rect LMRectTrimLeadingEdges(const Rect& rect, float dx, float dy) {
  return {rect.origin.x + dx, rect.origin.y + dy, rect.size.width - dx, rect.size.height - dy};
}

Rect LMRectOutsetByInsets(const Rect& rect, const EdgeInsets& insets) {
  return {rect.origin.x - insets.left, rect.origin.y - insets.top,
          rect.size.width + insets.left + insets.right,
          rect.size.height + insets.top + insets.bottom};
}

// Flooring keeps the offset whole: 101 around 50 gives 25.5, so 25; 50 around 101 gives -25.5, so
// -26.
float LMCenteringOffsetX(Size outerSize, Size innerSize) {
  return std::floor((outerSize.width - innerSize.width) * 0.5f);
}

float LMCenteringOffsetY(Size outerSize, Size innerSize) {
  return std::floor((outerSize.height - innerSize.height) * 0.5f);
}

Rect LMCenteredFrameForView(const View& view, const View& containerView) {
  const Size size = view.frame().size;
  const Size outer = containerView.bounds().size;
  return {LMCenteringOffsetX(outer, size), LMCenteringOffsetY(outer, size), size.width,
          size.height};
}

float LMClampFloat(float value, float minimum, float maximum) {
  // Raising the maximum first lets the minimum win in a crossed range: value 5 with minimum 10 and
  // maximum 3 gives 10.
  if (maximum < minimum) maximum = minimum;
  if (maximum < value) value = maximum;
  if (value < minimum) value = minimum;
  return value;
}

std::shared_ptr<const Image> LMMidpointStretchableImage(const std::shared_ptr<const Image>& image) {
  if (!image) return nullptr;
  const Size size = image->size();
  // The casts drop the fraction, so an image 21 wide gets a left cap of 10.
  return image->stretchable(static_cast<int>(size.width * 0.5f),
                            static_cast<int>(size.height * 0.5f));
}

bool LMIsNonEmptyArray(const std::any& object) {
  // The pointer form of any_cast gives null for another type instead of throwing. The type must
  // match exactly: a string literal stored as const char* does not count as a string below.
  const auto* array = std::any_cast<std::vector<std::any>>(&object);
  return array && !array->empty();
}

bool LMIsNonEmptyString(const std::any& object) {
  const auto* string = std::any_cast<std::string>(&object);
  return string && !string->empty();
}

// Members must be erased before they are destroyed, or a later object at the same address would
// seem to be present.
LMNonRetainingSet LMCreateNonRetainingMutableSet() {
  return {};
}

std::string LMResourcePathInBundle(const Bundle* bundle, const std::string& relativePath) {
  std::string path = (bundle ? *bundle : Bundle::main()).bundlePath().string();
  // Leading slashes are dropped so that the join has a single one: "/img/a.png" under "/app" gives
  // "/app/img/a.png". An empty or all-slash path gives the bundle directory itself.
  const auto start = relativePath.find_first_not_of('/');
  if (start == std::string::npos) return path;
  if (path.empty() || path.back() != '/') path += '/';
  return path + relativePath.substr(start);
}

bool LMDeviceIsPad() {
  static ScreenAnswer answer;
  return answer.get([](const Screen& screen) { return screen.idiom() == UserInterfaceIdiom::Pad; });
}

bool LMDeviceIsPhone() {
  static ScreenAnswer answer;
  return answer.get(
      [](const Screen& screen) { return screen.idiom() == UserInterfaceIdiom::Phone; });
}

bool LMViewsSupportTintColor() {
  // This platform's views have no tint colour: callers take the older look.
  return false;
}

float LMMainScreenScale() {
  return Screen::main()->scale();
}

bool LMMainScreenIsHighResolution() {
  return LMMainScreenScale() > 1.0f;
}

std::shared_ptr<const Image> LMRenderViewToImage(View& view, bool keepsTransparency) {
  const Rect bounds = view.bounds();
  // No context is begun for an empty size: the current one could be someone else's.
  if (bounds.size.width <= 0 || bounds.size.height <= 0) return nullptr;
  GraphicsContextStack::beginImageContext(bounds.size, !keepsTransparency, LMMainScreenScale());
  std::shared_ptr<const Image> image;
  if (const auto context = GraphicsContextStack::currentContext()) {
    // Moves the visible part to the image's corner: with a bounds origin of (0, 100), content at y
    // 100 lands at the top.
    context->translateCTM(-bounds.origin.x, -bounds.origin.y);
    // The whole hierarchy as it will show, pending layout included.
    view.layoutIfNeeded();
    view.layer().renderInContext(*context);
    // The image has to be taken before the context is popped below.
    image = GraphicsContextStack::imageFromCurrentImageContext();
  }
  GraphicsContextStack::endImageContext();
  return image;
}

std::shared_ptr<ImageView> LMImageViewFromViewSnapshot(View& view) {
  auto imageView = View::make<ImageView>();
  // An empty view renders to null, so the result is then an image view with no image but still the
  // view's frame.
  imageView->setImage(LMRenderViewToImage(view, true));
  imageView->setFrame(view.frame());
  return imageView;
}
