#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/PasteboardBackend.h"

namespace platform {

// A place to copy text to and paste it from. The general pasteboard is the one that copy and
// paste use; its backend is in-process unless the desktop host bridges the host's clipboard.
// Main thread only.
class Pasteboard {
 public:
  explicit Pasteboard(std::shared_ptr<PasteboardBackend> backend);

  static std::shared_ptr<Pasteboard> general();
  // Gives the general pasteboard another backend (null: a new in-process one); holders of the
  // general pasteboard see the new content.
  static void setGeneralBackend(std::shared_ptr<PasteboardBackend> backend);

  // The text known at once, if it holds any (the host's clipboard tells only its own).
  std::optional<std::string> string() const { return backend_->string(); }
  // The text it holds at the moment, from wherever it came; answered once, maybe later (a paste
  // waits for it). Nothing when it holds no text.
  void requestString(PasteboardBackend::StringAnswer answer) const {
    backend_->requestString(std::move(answer));
  }
  void setString(const std::string& text) { backend_->setString(text); }
  // Grows with every change of the content, from here or from outside.
  std::int64_t changeCount() const { return backend_->changeCount(); }

  const std::shared_ptr<PasteboardBackend>& backend() const { return backend_; }

 private:
  std::shared_ptr<PasteboardBackend> backend_;
};

}  // namespace platform
