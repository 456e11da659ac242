#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Image.h"
#include "platform/text/Font.h"

namespace platform {
class Button;
}

// Where every toolkit library takes its look: images, fonts, colours, paddings and strings.
// Each library has a bundle "VeltraKit<Library>.bundle" in the base bundle, with images named by
// resource name (optionally "@<n>x") and ".png", and a string table named after the bundle.
// Lookups load anew on every call; callers keep what they need. Main thread only, but for
// sharedInstance().
class VELResources {
 public:
  using StateImageMethod =
      std::shared_ptr<const platform::Image> (VELResources::*)(std::uint32_t state) const;
  using StateColorMethod =
      std::optional<platform::Color> (VELResources::*)(std::uint32_t state) const;

  static constexpr const char* kCoreBundleName = "VeltraKitCore.bundle";
  enum CoreStringID : std::int32_t { CoreStringAccessibilityNavigateBack = 0 };

  // Resources over another base bundle (the shared one uses the program's main bundle).
  explicit VELResources(platform::Bundle baseBundle);
  virtual ~VELResources() = default;

  static std::shared_ptr<VELResources> sharedInstance();

  const platform::Bundle& baseBundle() const { return baseBundle_; }
  std::filesystem::path bundlePathWithName(const std::string& name) const;
  std::optional<platform::Bundle> bundleWithName(const std::string& name) const;

  // By the main screen's scale ("@3x", then "@2x", then plain); without a bundle name, the
  // named image of the base bundle, where a tablet takes the variant drawn for it ("~pad")
  // first. Null when missing.
  std::shared_ptr<const platform::Image> imageWithResourceName(
      const std::string& name, const std::optional<std::string>& bundleName) const;
  std::shared_ptr<const platform::Image> imageWithResourceName(
      const std::string& name, const std::optional<std::string>& bundleName,
      const platform::Color& tintColor) const;
  // The key itself when the table lacks it; none when there is no such bundle.
  std::optional<std::string> stringForKey(const std::string& key,
                                          const std::string& bundleName) const;
  // The system font of that size when the name is unknown.
  static platform::Font fontWithName(const std::string& name, float size);

  void applyImageSelector(StateImageMethod method, platform::Button& button) const;
  void applyBackgroundImageSelector(StateImageMethod method, platform::Button& button) const;
  void applyTitleColorSelector(StateColorMethod method, platform::Button& button) const;

  // The common library's group.
  std::shared_ptr<const platform::Image> coreImageWithResourceName(const std::string& name) const;
  std::optional<std::string> coreStringForID(std::int32_t id) const;
  std::optional<std::string> accessibilityNavigateBackString() const;

  std::shared_ptr<const platform::Image> checkboxImageForState(std::uint32_t state) const;
  std::shared_ptr<const platform::Image> backgroundTileImage() const;
  std::shared_ptr<const platform::Image> cellBackgroundSelectedDarkImage() const;
  std::shared_ptr<const platform::Image> cellDividerImage() const;
  std::shared_ptr<const platform::Image> cellDisclosureAccessoryImage() const;
  std::shared_ptr<const platform::Image> checkmarkImage() const;
  std::shared_ptr<const platform::Image> fadedVerticalDividerImage() const;
  std::shared_ptr<const platform::Image> buttonBackgroundImageNamed(const std::string& name) const;
  std::shared_ptr<const platform::Image> blueButtonBackgroundImageForState(
      std::uint32_t state) const;
  std::shared_ptr<const platform::Image> redButtonBackgroundImageForState(
      std::uint32_t state) const;
  std::shared_ptr<const platform::Image> lightButtonBackgroundImageForState(
      std::uint32_t state) const;
  std::shared_ptr<const platform::Image> darkButtonBackgroundImageForState(
      std::uint32_t state) const;
  // A 1-point wide strip of colorForHighlightState, cached by whole height.
  std::shared_ptr<const platform::Image> highlightedBackgroundForHeight(float height) const;

  platform::Font textFontWithSize(float size) const;
  platform::Font lightTextFontWithSize(float size) const;
  platform::Font mediumTextFontWithSize(float size) const;
  platform::Font boldTextFontWithSize(float size) const;
  platform::Font headerFontWithSize(float size) const;
  platform::Font actionButtonFont() const;
  platform::Font cardTextFont() const;
  platform::Font cardDetailTextFont() const;
  platform::Font cardHeaderFont() const;
  float minimumCardHeaderFontSize() const { return 15; }

  platform::Color backgroundColor() const;
  platform::Color darkTextColor() const;
  platform::Color mediumTextColor() const;
  platform::Color lightTextColor() const;
  platform::Color actionColor() const;
  platform::Color editableTextColor() const;
  platform::Color destructiveLabelColor() const;
  // None: callers keep their own colour.
  std::optional<platform::Color> highlightedTextColor() const { return std::nullopt; }
  platform::Color colorForHighlightState() const;
  std::vector<platform::Color> gradientColorsForHighlight() const;
  std::vector<platform::Color> gradientColorsForDarkHighlight() const;

  // 20 points on every side on a tablet, 15 otherwise.
  platform::EdgeInsets cardContentPadding() const;

 private:
  std::shared_ptr<const platform::Image> stateImage(std::uint32_t state, std::uint32_t bit,
                                                    const std::string& baseName) const;

  platform::Bundle baseBundle_;
};
