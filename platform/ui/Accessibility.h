#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

enum AccessibilityTraits : std::uint64_t {
  AccessibilityTraitNone = 0,
  AccessibilityTraitButton = 1 << 0,
  AccessibilityTraitLink = 1 << 1,
  AccessibilityTraitImage = 1 << 2,
  AccessibilityTraitSelected = 1 << 3,
  AccessibilityTraitStaticText = 1 << 6,
  AccessibilityTraitNotEnabled = 1 << 8,
  AccessibilityTraitAdjustable = 1 << 12,
  AccessibilityTraitHeader = 1 << 16,
};

// What assistive technology (and the test driver) reads of an element on screen.
class AccessibilityElement {
 public:
  virtual ~AccessibilityElement() = default;

  const std::optional<std::string>& accessibilityLabel() const { return label_; }
  void setAccessibilityLabel(std::optional<std::string> label) { label_ = std::move(label); }
  const std::optional<std::string>& accessibilityHint() const { return hint_; }
  void setAccessibilityHint(std::optional<std::string> hint) { hint_ = std::move(hint); }
  const std::optional<std::string>& accessibilityValue() const { return value_; }
  void setAccessibilityValue(std::optional<std::string> value) { value_ = std::move(value); }
  // Names the element for automation; never read aloud.
  const std::optional<std::string>& accessibilityIdentifier() const { return identifier_; }
  void setAccessibilityIdentifier(std::optional<std::string> identifier) {
    identifier_ = std::move(identifier);
  }
  std::uint64_t accessibilityTraits() const { return traits_; }
  void setAccessibilityTraits(std::uint64_t traits) { traits_ = traits; }
  bool isAccessibilityElement() const { return isElement_; }
  void setIsAccessibilityElement(bool isElement) { isElement_ = isElement; }
  // A modal element hides its siblings from assistive technology.
  bool accessibilityViewIsModal() const { return viewIsModal_; }
  void setAccessibilityViewIsModal(bool modal) { viewIsModal_ = modal; }
  bool accessibilityElementsHidden() const { return elementsHidden_; }
  void setAccessibilityElementsHidden(bool hidden) { elementsHidden_ = hidden; }

 private:
  std::optional<std::string> label_;
  std::optional<std::string> hint_;
  std::optional<std::string> value_;
  std::optional<std::string> identifier_;
  std::uint64_t traits_ = AccessibilityTraitNone;
  bool isElement_ = false;
  bool viewIsModal_ = false;
  bool elementsHidden_ = false;
};

enum class AccessibilityNotification { ScreenChanged, LayoutChanged, Announcement };

// Posted on the default notification centre for each accessibility notification, with its kind
// (AccessibilityNotification) and its argument (an element, a text, or nothing) in the user info.
inline constexpr const char* kAccessibilityNotification = "AccessibilityNotification";
inline constexpr const char* kAccessibilityNotificationKindKey = "AccessibilityNotificationKind";
inline constexpr const char* kAccessibilityNotificationArgumentKey =
    "AccessibilityNotificationArgument";

// Tells assistive technology that the screen or its layout changed, or what to announce. The
// host passes it on; whether a screen reader runs is the host's to say. Main thread only.
class Accessibility {
 public:
  static void post(AccessibilityNotification notification, std::any argument = {});
  static bool isVoiceOverRunning();
  static void setVoiceOverRunning(bool running);
};

}  // namespace platform
