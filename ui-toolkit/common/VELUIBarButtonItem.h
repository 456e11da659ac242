#pragma once

#include <optional>
#include <string>

#include "platform/ui/BarButtonItem.h"

// A bar button item that carries an identifier for user-interface automation.
class VELUIBarButtonItem : public platform::BarButtonItem {
 public:
  using platform::BarButtonItem::BarButtonItem;

  const std::optional<std::string>& accessibilityIdentifier() const { return identifier_; }
  void setAccessibilityIdentifier(std::optional<std::string> identifier) {
    identifier_ = std::move(identifier);
  }

 private:
  std::optional<std::string> identifier_;
};
