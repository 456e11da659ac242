#pragma once

#include <string>

// Speaks a text to users of assistive technology; the user interface implements it.
class VSHAccessibilityAnnouncer {
 public:
  virtual ~VSHAccessibilityAnnouncer() = default;
  virtual void announce(const std::string& text) = 0;
};
