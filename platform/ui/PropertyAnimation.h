#pragma once

#include <string>

#include "platform/ui/Animation.h"

namespace platform {

// An animation of one key path of a layer.
class PropertyAnimation : public Animation {
 public:
  const std::string& keyPath() const { return keyPath_; }
  void setKeyPath(std::string keyPath) { keyPath_ = std::move(keyPath); }

 protected:
  explicit PropertyAnimation(std::string keyPath) : keyPath_(std::move(keyPath)) {}

 private:
  std::string keyPath_;
};

}  // namespace platform
