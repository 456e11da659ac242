/*
 * Holds the title, optional icon, style and handler of one choice. An action sheet controller
 * copies it in addAction and puts another copy in the button's block, so a later change to the
 * caller's object does not reach the button.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Image.h"

// One choice of an action sheet controller, as a value.
class VELAction {
 public:
  enum Style : std::int32_t { StyleDefault = 0, StyleCancel = 1, StyleDestructive = 2 };
  using Handler = std::function<void(const VELAction&)>;

  VELAction(std::string title, std::shared_ptr<const platform::Image> iconImage, Style style,
            Handler handler)
      : title_(std::move(title)),
        style_(style),
        iconImage_(std::move(iconImage)),
        handler_(std::move(handler)) {}
  static VELAction actionWithTitle(std::string title, Style style, Handler handler) {
    // With no icon the controller lets the style decide: cancel and destructive actions get the
    // sheet's own icons.
    return VELAction(std::move(title), nullptr, style, std::move(handler));
  }

  const std::string& title() const { return title_; }
  Style style() const { return style_; }
  const std::shared_ptr<const platform::Image>& iconImage() const { return iconImage_; }
  const std::optional<std::string>& automationIdentifier() const { return automationIdentifier_; }
  void setAutomationIdentifier(std::optional<std::string> identifier) {
    automationIdentifier_ = std::move(identifier);
  }
  // May be empty, so test it before calling.
  const Handler& handler() const { return handler_; }

 private:
  std::string title_;
  Style style_;
  std::shared_ptr<const platform::Image> iconImage_;
  std::optional<std::string> automationIdentifier_;
  Handler handler_;
};
