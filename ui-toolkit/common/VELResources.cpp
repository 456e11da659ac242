/*
 * Looks up images, strings and fonts and supplies the toolkit's shared look, from button
 * backgrounds to colours and padding. The core getters go through coreImageWithResourceName or
 * stringForKey to a path built from the base bundle. State-taking getters first turn a control
 * state into a resource name and give null where the state has none; the apply methods hand such
 * getters to a button. The highlight background is instead drawn in code and cached by height.
 */
#include "ui-toolkit/common/VELResources.h"

#include <array>
#include <mutex>
#include <system_error>

#include "loom/LMCore.h"
#include "loom/Loom.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Screen.h"
#include "ui-toolkit/common/VELUtilities.h"

using namespace platform;

namespace {

constexpr std::array<const char*, 1> kCoreStringKeys{"VeltraKitCoreAccessibilityNavigateBack"};

// The name for a state-taking image: the marked name when the state has the bit, the plain
// name for the normal state, none for any other state.
std::optional<std::string> stateResourceName(std::uint32_t state, std::uint32_t bit,
                                             const std::string& plainName,
                                             const std::string& markedName) {
  // The bit is tested before equality so that combined states count: for the checkbox, selected
  // plus highlighted gives the marked name, while highlighted alone passes neither test and gives
  // none.
  if ((state & bit) != 0) return markedName;
  if (state == ControlStateNormal) return plainName;
  return std::nullopt;
}

std::string tableNameOfBundle(const std::string& bundleName) {
  // The stem drops the extension, so "Sample.bundle" looks in the table "Sample"; a bundle's
  // strings table has to carry the bundle's own name.
  return std::filesystem::path(bundleName).stem().string();
}

}  // namespace

VELResources::VELResources(Bundle baseBundle) : baseBundle_(std::move(baseBundle)) {}

std::shared_ptr<VELResources> VELResources::sharedInstance() {
  static std::once_flag once;
  static std::shared_ptr<VELResources> instance;
  // Concurrent first calls wait here until one of them has built the instance, and then all share
  // it.
  std::call_once(once, [] { instance = std::make_shared<VELResources>(Bundle::main()); });
  return instance;
}

std::filesystem::path VELResources::bundlePathWithName(const std::string& name) const {
  return LMResourcePathInBundle(&baseBundle_, name);
}

std::optional<Bundle> VELResources::bundleWithName(const std::string& name) const {
  return Bundle::withPath(bundlePathWithName(name));
}

std::shared_ptr<const Image> VELResources::imageWithResourceName(
    const std::string& name, const std::optional<std::string>& bundleName) const {
  // Without a bundle name the image is looked up by name in the base bundle, with the screen's
  // scale and idiom passed along; the file search below serves named bundles.
  if (!bundleName) {
    return Image::named(name, baseBundle_, LMMainScreenScale(),
                        imageNameModifier(Screen::main()->idiom()));
  }
  const std::string relativePath = *bundleName + "/" + name;
  // Tries the screen's own scale first and then the smaller ones: at scale 3 it looks for @3x,
  // then @2x, and falls through to the plain file. At scale 1 the loop does not run.
  for (int n = static_cast<int>(LMMainScreenScale()); n > 1; --n) {
    const auto path = bundlePathWithName(relativePath + platform::format("@%dx.png", n));
    // The error_code overload returns false on failure instead of throwing, so a path that cannot
    // be examined just moves the search to the next scale.
    std::error_code error;
    if (std::filesystem::exists(path, error)) return Image::withContentsOfFile(path);
  }
  return Image::withContentsOfFile(bundlePathWithName(relativePath + ".png"));
}

std::shared_ptr<const Image> VELResources::imageWithResourceName(
    const std::string& name, const std::optional<std::string>& bundleName,
    const Color& tintColor) const {
  return vel_imageWithBlendMode(imageWithResourceName(name, bundleName), BlendMode::Multiply,
                                tintColor);
}

std::optional<std::string> VELResources::stringForKey(const std::string& key,
                                                      const std::string& bundleName) const {
  const auto bundle = bundleWithName(bundleName);
  // A bundle that cannot be opened ends the lookup with nullopt, so callers have to handle an
  // absent string.
  if (!bundle) return std::nullopt;
  return bundle->localizedString(key, {}, tableNameOfBundle(bundleName));
}

Font VELResources::fontWithName(const std::string& name, float size) {
  // The system font of the same size steps in when the named font is not available, so callers get
  // a usable font either way. It is built in both cases, since value_or evaluates its argument
  // first.
  return Font::withName(name, size).value_or(Font::systemFont(size));
}

void VELResources::applyImageSelector(StateImageMethod method, Button& button) const {
  // The lambda binds the member pointer to a plain this, so it must not be called after this
  // object is gone. The two methods below do the same.
  LMButtonSetStateImages([this, method](std::uint32_t state) { return (this->*method)(state); },
                         button);
}

void VELResources::applyBackgroundImageSelector(StateImageMethod method, Button& button) const {
  LMButtonSetStateBackgroundImages(
      [this, method](std::uint32_t state) { return (this->*method)(state); }, button);
}

void VELResources::applyTitleColorSelector(StateColorMethod method, Button& button) const {
  LMButtonSetStateTitleColors(
      [this, method](std::uint32_t state) { return (this->*method)(state); }, button);
}

std::shared_ptr<const Image> VELResources::coreImageWithResourceName(
    const std::string& name) const {
  return imageWithResourceName(name, std::string(kCoreBundleName));
}

std::optional<std::string> VELResources::coreStringForID(std::int32_t id) const {
  // The id is an index into kCoreStringKeys, so the order of that array has to match the string id
  // constants, and a new string needs an entry in both. The check precedes the lookup because the
  // array's operator[] does no bounds check.
  PLATFORM_ASSERT(id >= 0 && static_cast<std::size_t>(id) < kCoreStringKeys.size(),
                  "not a string id of the core library");
  return stringForKey(kCoreStringKeys[static_cast<std::size_t>(id)], kCoreBundleName);
}

std::optional<std::string> VELResources::accessibilityNavigateBackString() const {
  return coreStringForID(CoreStringAccessibilityNavigateBack);
}

std::shared_ptr<const Image> VELResources::checkboxImageForState(std::uint32_t state) const {
  const auto name = stateResourceName(state, ControlStateSelected, "checkbox", "checkbox_checked");
  return name ? coreImageWithResourceName(*name) : nullptr;
}

std::shared_ptr<const Image> VELResources::backgroundTileImage() const {
  return coreImageWithResourceName("background_tile");
}

std::shared_ptr<const Image> VELResources::cellBackgroundSelectedDarkImage() const {
  return LMMidpointStretchableImage(coreImageWithResourceName("cell_background_selected_dark"));
}

std::shared_ptr<const Image> VELResources::cellDividerImage() const {
  return coreImageWithResourceName("cell_divider");
}

std::shared_ptr<const Image> VELResources::cellDisclosureAccessoryImage() const {
  return coreImageWithResourceName("cell_disclosure_accessory");
}

std::shared_ptr<const Image> VELResources::checkmarkImage() const {
  return coreImageWithResourceName("checkmark");
}

std::shared_ptr<const Image> VELResources::fadedVerticalDividerImage() const {
  return LMMidpointStretchableImage(coreImageWithResourceName("vertical_divider"));
}

std::shared_ptr<const Image> VELResources::buttonBackgroundImageNamed(
    const std::string& name) const {
  const auto image = coreImageWithResourceName(name);
  // The inset edges keep their size while the middle stretches, so one small image serves buttons
  // of many sizes. A missing image is passed on as null instead of being dereferenced.
  return image ? image->resizable({5, 4, 5, 4}, ImageResizingMode::Stretch) : nullptr;
}

std::shared_ptr<const Image> VELResources::stateImage(std::uint32_t state, std::uint32_t bit,
                                                      const std::string& baseName) const {
  // With the highlighted bit set, "button_blue" becomes "button_blue_highlighted"; a state that is
  // neither normal nor highlighted yields no name and so a null image.
  const auto name = stateResourceName(state, bit, baseName, baseName + "_highlighted");
  return name ? buttonBackgroundImageNamed(*name) : nullptr;
}

std::shared_ptr<const Image> VELResources::blueButtonBackgroundImageForState(
    std::uint32_t state) const {
  return stateImage(state, ControlStateHighlighted, "button_blue");
}

std::shared_ptr<const Image> VELResources::redButtonBackgroundImageForState(
    std::uint32_t state) const {
  return stateImage(state, ControlStateHighlighted, "button_red");
}

std::shared_ptr<const Image> VELResources::lightButtonBackgroundImageForState(
    std::uint32_t state) const {
  return stateImage(state, ControlStateHighlighted, "button_light");
}

std::shared_ptr<const Image> VELResources::darkButtonBackgroundImageForState(
    std::uint32_t state) const {
  return stateImage(state, ControlStateHighlighted, "button_dark");
}

std::shared_ptr<const Image> VELResources::highlightedBackgroundForHeight(float height) const {
  // The cast matches %ld, so a height of 44 is filed under "highlightedBackgroundForHeight:44".
  const auto key =
      platform::format("highlightedBackgroundForHeight:%ld", static_cast<long>(height));
  const auto cache = Loom::imageMemoryCache();
  const auto cached = cache->objectWithName(key);
  // The pointer form of any_cast gives null instead of throwing on an empty or different value.
  // The type has to match the stored one exactly, const included, or each call would count as a
  // miss and draw again.
  if (const auto* image = std::any_cast<std::shared_ptr<const Image>>(&cached)) return *image;

  // A width of 1 is enough because the fill is the same colour throughout and can be stretched
  // sideways.
  GraphicsContextStack::beginImageContext({1, height}, false, 0);
  if (const auto context = GraphicsContextStack::currentContext()) {
    context->setFillColor(colorForHighlightState());
    context->fillRect({0, 0, 1, height});
  }
  // The image has to be taken while the context is still current, and the end call must balance
  // the begin call, so no path may return between them.
  auto image = GraphicsContextStack::imageFromCurrentImageContext();
  GraphicsContextStack::endImageContext();
  // A height under one pixel draws nothing and is not worth remembering.
  if (image) cache->storeObject(image, key);
  return image;
}

Font VELResources::textFontWithSize(float size) const {
  return fontWithName("HelveticaNeue", size);
}

Font VELResources::lightTextFontWithSize(float size) const {
  return fontWithName("HelveticaNeue-Light", size);
}

Font VELResources::mediumTextFontWithSize(float size) const {
  return fontWithName("HelveticaNeue-Medium", size);
}

Font VELResources::boldTextFontWithSize(float size) const {
  return fontWithName("HelveticaNeue-Bold", size);
}

// Uses the same face as mediumTextFontWithSize but names it separately, so a change there does not
// reach headers.
Font VELResources::headerFontWithSize(float size) const {
  return fontWithName("HelveticaNeue-Medium", size);
}

Font VELResources::actionButtonFont() const {
  return boldTextFontWithSize(14);
}

Font VELResources::cardTextFont() const {
  return lightTextFontWithSize(16);
}

Font VELResources::cardDetailTextFont() const {
  return textFontWithSize(13);
}

Font VELResources::cardHeaderFont() const {
  return lightTextFontWithSize(20);
}

Color VELResources::backgroundColor() const {
  // Colour components run from 0 to 1, so the 8-bit grey 238 becomes about 0.933.
  return Color::white(238.0f / 255.0f);
}

Color VELResources::darkTextColor() const {
  return Color::white(0.2f);
}

Color VELResources::mediumTextColor() const {
  return Color::white(1.0f / 3.0f);
}

Color VELResources::lightTextColor() const {
  return Color::white(0.6f);
}

Color VELResources::actionColor() const {
  return Color::rgba(76.0f / 255.0f, 144.0f / 255.0f, 249.0f / 255.0f);
}

Color VELResources::editableTextColor() const {
  // Follows actionColor, so changing that colour changes editable text as well.
  return actionColor();
}

Color VELResources::destructiveLabelColor() const {
  return Color::rgba(225.0f / 255.0f, 76.0f / 255.0f, 65.0f / 255.0f);
}

Color VELResources::colorForHighlightState() const {
  // Both highlightedBackgroundForHeight and gradientColorsForHighlight take their grey from here,
  // which keeps drawn and gradient highlights alike.
  return Color::white(224.0f / 255.0f);
}

std::vector<Color> VELResources::gradientColorsForHighlight() const {
  // Both ends are the same colour, so the gradient looks flat, yet callers can use it just like
  // the dark pair.
  return {colorForHighlightState(), colorForHighlightState()};
}

std::vector<Color> VELResources::gradientColorsForDarkHighlight() const {
  // The lighter end comes first: a third of white is 85 of 255, against 34 of 255 at the other
  // end.
  return {Color::white(1.0f / 3.0f), Color::white(34.0f / 255.0f)};
}

EdgeInsets VELResources::cardContentPadding() const {
  // The same padding goes on all four sides: 20 on a pad and 15 on other devices.
  const float padding = LMDeviceIsPad() ? 20 : 15;
  return {padding, padding, padding, padding};
}
