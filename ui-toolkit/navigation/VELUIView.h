#pragma once

#include "platform/ui/PlatformProfile.h"

// A header or footer view that follows the interface orientation itself.
class VELUIView {
 public:
  virtual ~VELUIView() = default;
  virtual platform::InterfaceOrientation interfaceOrientation() const = 0;
  virtual void setInterfaceOrientation(platform::InterfaceOrientation orientation) = 0;
};
