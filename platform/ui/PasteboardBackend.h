#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// Where a pasteboard keeps its text: in the process, or the host's clipboard (whose text another
// program holds, and gives only when asked, later).
class PasteboardBackend {
 public:
  using StringAnswer = std::function<void(std::optional<std::string>)>;

  virtual ~PasteboardBackend() = default;

  // A backend that keeps the text in memory.
  static std::shared_ptr<PasteboardBackend> inMemory();

  // The text known here at once: for the host's clipboard, only the text set here while it
  // still holds it.
  virtual std::optional<std::string> string() const = 0;
  // The text it holds now, wherever it came from: answered once, at once or later, and with
  // nothing when there is none or it did not come in time. No answer comes after the backend
  // is gone.
  virtual void requestString(StringAnswer answer) { answer(string()); }
  virtual void setString(const std::string& text) = 0;
  // Counts the changes of the content.
  virtual std::int64_t changeCount() const = 0;
};

}  // namespace platform
