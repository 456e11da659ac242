#pragma once

#include <string>

#include "Shared/Feedback/Classes/VSHAccessibilityAnnouncer.h"

// Announces through the platform's accessibility notifications, as a change of screen.
class VSHPlatformAnnouncer : public VSHAccessibilityAnnouncer {
 public:
  void announce(const std::string& text) override;
};
