/*
 * Supplies the in-process text store and the one general pasteboard, which is made on first use
 * with such a store. Pasteboards only forward to their backend, so replacing the backend changes
 * what the holders of a pasteboard read and write.
 */
#include "platform/ui/Pasteboard.h"

#include "platform/core/Assert.h"
#include "platform/core/SharedInstance.h"

namespace platform {
namespace {

class MemoryBackend final : public PasteboardBackend {
 public:
  std::optional<std::string> string() const override { return text_; }
  void setString(const std::string& text) override {
    text_ = text;
    // Counts each call, even one that sets the same text again.
    ++changes_;
  }
  std::int64_t changeCount() const override { return changes_; }

 private:
  std::optional<std::string> text_;
  std::int64_t changes_ = 0;
};

SharedInstance<Pasteboard>& generalSlot() {
  static SharedInstance<Pasteboard> pasteboard;
  return pasteboard;
}

}  // namespace

std::shared_ptr<PasteboardBackend> PasteboardBackend::inMemory() {
  return std::make_shared<MemoryBackend>();
}

Pasteboard::Pasteboard(std::shared_ptr<PasteboardBackend> backend) : backend_(std::move(backend)) {
  PLATFORM_ASSERT(backend_ != nullptr, "a pasteboard needs a backend");
}

std::shared_ptr<Pasteboard> Pasteboard::general() {
  PLATFORM_ASSERT_MAIN_THREAD();
  return generalSlot().get(
      [] { return std::make_shared<Pasteboard>(PasteboardBackend::inMemory()); });
}

void Pasteboard::setGeneralBackend(std::shared_ptr<PasteboardBackend> backend) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Swaps the backend inside the existing object, so pointers handed out earlier stay valid and
  // see the new one.
  general()->backend_ = backend ? std::move(backend) : PasteboardBackend::inMemory();
}

}  // namespace platform
