#pragma once

#include <cstdint>

#include "platform/ui/CollectionViewFlowLayout.h"

// The side view's list layout; appearDirection says where new cells come in from (0 above).
class VELSideViewFlowLayout : public platform::CollectionViewFlowLayout {
 public:
  std::int32_t appearDirection() const { return appearDirection_; }
  void setAppearDirection(std::int32_t direction) { appearDirection_ = direction; }

 private:
  std::int32_t appearDirection_ = 0;
};
