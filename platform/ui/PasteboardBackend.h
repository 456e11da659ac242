#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// Where a pasteboard keeps its text: in the process, or the host's clipboard (the desktop host
// keeps the clipboard's last text at hand, since the pasteboard answers at once).
class PasteboardBackend {
 public:
  virtual ~PasteboardBackend() = default;

  // A backend that keeps the text in memory.
  static std::shared_ptr<PasteboardBackend> inMemory();

  virtual std::optional<std::string> string() const = 0;
  virtual void setString(const std::string& text) = 0;
  // Counts the changes of the content.
  virtual std::int64_t changeCount() const = 0;
};

}  // namespace platform
