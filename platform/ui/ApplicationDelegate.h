#pragma once

namespace platform {

// The program's own object behind the application: the application holds it and screens reach
// it through Application::shared()->delegate().
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
};

}  // namespace platform
