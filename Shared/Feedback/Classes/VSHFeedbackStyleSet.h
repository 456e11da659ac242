/*
 * Holds the look of the feedback screens as plain values: two colours that have a default, three
 * button tints and the navigation bar's text attributes, which start as none. A setter replaces
 * the stored value and tells nobody, so a screen sees a change when it next reads the set. Sets
 * share nothing with each other.
 */
#pragma once

#include <memory>
#include <optional>

#include "platform/core/Json.h"
#include "platform/gfx/Color.h"

// The colours of the feedback library's screens. A tint colour that is none leaves the
// platform's own.
class VSHFeedbackStyleSet {
 public:
  // A fresh set with the defaults.
  static std::shared_ptr<VSHFeedbackStyleSet> styleSet();

  // The getters return references into this set: they stay valid while the set lives and show a
  // later change, so copy a value that must outlast either.
  const platform::Color& navigationBarTintColor() const { return navigationBarTintColor_; }
  void setNavigationBarTintColor(platform::Color color) { navigationBarTintColor_ = color; }
  const platform::Color& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(platform::Color color) { backgroundColor_ = color; }
  const std::optional<platform::Color>& sendButtonTintColor() const { return sendButtonTintColor_; }
  void setSendButtonTintColor(std::optional<platform::Color> color) {
    sendButtonTintColor_ = color;
  }
  const std::optional<platform::Color>& backButtonTintColor() const { return backButtonTintColor_; }
  void setBackButtonTintColor(std::optional<platform::Color> color) {
    backButtonTintColor_ = color;
  }
  const std::optional<platform::Color>& previewButtonTintColor() const {
    return previewButtonTintColor_;
  }
  void setPreviewButtonTintColor(std::optional<platform::Color> color) {
    previewButtonTintColor_ = color;
  }
  const std::optional<platform::Json>& navigationBarTextAttributes() const {
    return navigationBarTextAttributes_;
  }
  void setNavigationBarTextAttributes(std::optional<platform::Json> attributes) {
    // Moved because the attributes are a JSON tree, which would cost a deep copy; the colours are
    // simply assigned.
    navigationBarTextAttributes_ = std::move(attributes);
  }

 private:
  platform::Color navigationBarTintColor_ = platform::Color::white(0.1f, 1);
  platform::Color backgroundColor_ = platform::Color::rgba(0.86f, 0.88f, 0.90f, 1);
  std::optional<platform::Color> sendButtonTintColor_;
  std::optional<platform::Color> backButtonTintColor_;
  std::optional<platform::Color> previewButtonTintColor_;
  std::optional<platform::Json> navigationBarTextAttributes_;
};
