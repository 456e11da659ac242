#include "internal/GdkClipboardBackend.h"

#include <utility>

#include "internal/X11ClipboardOwner.h"
#include "internal/X11ClipboardTextRead.h"

namespace platform {
namespace {

// How long a paste waits for the program that holds the clipboard before it counts as empty: it
// may hang, or quit without answering.
constexpr double kReadTimeoutSeconds = 3;

// The toolkit's own read: of what this program holds, or where the display is not an X11 one.
class ToolkitTextRead final : public ClipboardTextRead {
 public:
  ToolkitTextRead(GdkClipboard* clipboard, Done done)
      : cancellable_(g_cancellable_new()), done_(std::make_shared<Done>(std::move(done))) {
    // GLib hands the pointer back to the callback, which takes it over again.
    auto weak = std::make_unique<std::weak_ptr<Done>>(done_);
    gdk_clipboard_read_text_async(
        clipboard, cancellable_,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          const std::unique_ptr<std::weak_ptr<Done>> weak(static_cast<std::weak_ptr<Done>*>(data));
          char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
          const auto answer = text ? std::optional<std::string>(text) : std::nullopt;
          g_free(text);
          if (const auto done = weak->lock()) (*done)(answer);
        },
        weak.release());
  }

  ~ToolkitTextRead() override {
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
  }

  ToolkitTextRead(const ToolkitTextRead&) = delete;
  ToolkitTextRead& operator=(const ToolkitTextRead&) = delete;

 private:
  GCancellable* cancellable_;
  std::shared_ptr<Done> done_;
};

}  // namespace

std::shared_ptr<GdkClipboardBackend> GdkClipboardBackend::create(GdkClipboard* clipboard) {
  return std::make_shared<GdkClipboardBackend>(PassKey<GdkClipboardBackend>(), clipboard);
}

GdkClipboardBackend::GdkClipboardBackend(PassKey<GdkClipboardBackend>, GdkClipboard* clipboard)
    : clipboard_(GDK_CLIPBOARD(g_object_ref(clipboard))),
      owner_(X11ClipboardOwner::create(clipboard)) {
  g_signal_connect(clipboard_, "changed", G_CALLBACK(changed), this);
}

GdkClipboardBackend::~GdkClipboardBackend() {
  g_signal_handlers_disconnect_by_data(clipboard_, this);
  reads_.clear();
  owner_.reset();
  g_clear_object(&ownContent_);
  g_object_unref(clipboard_);
}

std::optional<std::string> GdkClipboardBackend::string() const {
  if (!holdsOwnText()) return std::nullopt;
  return ownText_;
}

void GdkClipboardBackend::requestString(StringAnswer answer) {
  if (holdsOwnText()) return answer(ownText_);
  const std::uint64_t number = ++readsStarted_;
  Read read{std::move(answer), startRead(number), {}};
  read.deadline = RunLoop::main().postAfter(kReadTimeoutSeconds, [weak = weak_from_this(), number] {
    if (const auto self = weak.lock()) self->finishRead(number, std::nullopt);
  });
  reads_.emplace(number, std::move(read));
}

void GdkClipboardBackend::setString(const std::string& text) {
  ownText_ = text;
  ++changes_;
  g_clear_object(&ownContent_);
  ownerHolds_ = owner_ && owner_->take(text);
  if (ownerHolds_) return;
  GValue value = G_VALUE_INIT;
  g_value_init(&value, G_TYPE_STRING);
  g_value_set_string(&value, text.c_str());
  ownContent_ = gdk_content_provider_new_for_value(&value);
  g_value_unset(&value);
  gdk_clipboard_set_content(clipboard_, ownContent_);
}

void GdkClipboardBackend::changed(GdkClipboard* clipboard, gpointer data) {
  // Our own text was counted as it was set; anything else is only counted, and read when a paste
  // asks for it.
  auto& self = *static_cast<GdkClipboardBackend*>(data);
  // Another copy in this program (a page's) takes the clipboard from our own owner at once,
  // before the display tells that owner.
  if (gdk_clipboard_is_local(clipboard) && gdk_clipboard_get_content(clipboard) != self.ownContent_)
    self.ownerHolds_ = false;
  if (!self.holdsOwnText()) ++self.changes_;
}

bool GdkClipboardBackend::holdsOwnText() const {
  if (ownerHolds_ && owner_->owns()) return true;
  return ownContent_ && gdk_clipboard_get_content(clipboard_) == ownContent_;
}

std::unique_ptr<ClipboardTextRead> GdkClipboardBackend::startRead(std::uint64_t number) {
  auto done = [weak = weak_from_this(), number](std::optional<std::string> text) {
    if (const auto self = weak.lock()) self->finishRead(number, std::move(text));
  };
  // What this program holds the toolkit reads within it.
  if (!gdk_clipboard_is_local(clipboard_)) {
    if (auto read = X11ClipboardTextRead::start(clipboard_, done)) return read;
  }
  return std::make_unique<ToolkitTextRead>(clipboard_, std::move(done));
}

void GdkClipboardBackend::finishRead(std::uint64_t number, std::optional<std::string> text) {
  const auto found = reads_.find(number);
  if (found == reads_.end()) return;
  // Dropping the read ends it, or the wait for it.
  const StringAnswer answer = std::move(found->second.answer);
  reads_.erase(found);
  answer(std::move(text));
}

}  // namespace platform
