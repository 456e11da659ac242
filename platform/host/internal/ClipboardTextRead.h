#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

// A read of the clipboard's text under way. It answers once, never from within its start, and
// with nothing when the clipboard holds no text; dropping it abandons the read and its answer.
class ClipboardTextRead {
 public:
  using Done = std::function<void(std::optional<std::string>)>;

  virtual ~ClipboardTextRead() = default;
};

}  // namespace platform
