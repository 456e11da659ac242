#include "internal/GdkClipboardBackend.h"

namespace platform {

std::shared_ptr<GdkClipboardBackend> GdkClipboardBackend::create(GdkClipboard* clipboard) {
  auto backend = std::make_shared<GdkClipboardBackend>(PassKey<GdkClipboardBackend>(), clipboard);
  // What another program copied before we started.
  if (!gdk_clipboard_is_local(clipboard)) backend->readText();
  return backend;
}

GdkClipboardBackend::GdkClipboardBackend(PassKey<GdkClipboardBackend>, GdkClipboard* clipboard)
    : clipboard_(GDK_CLIPBOARD(g_object_ref(clipboard))) {
  g_signal_connect(clipboard_, "changed", G_CALLBACK(changed), this);
}

GdkClipboardBackend::~GdkClipboardBackend() {
  g_signal_handlers_disconnect_by_data(clipboard_, this);
  g_object_unref(clipboard_);
}

void GdkClipboardBackend::setString(const std::string& text) {
  text_ = text;
  ++changes_;
  ++latestRead_;
  gdk_clipboard_set_text(clipboard_, text.c_str());
}

void GdkClipboardBackend::changed(GdkClipboard* clipboard, gpointer data) {
  // Our own text is known already; another program's is read.
  if (gdk_clipboard_is_local(clipboard)) return;
  static_cast<GdkClipboardBackend*>(data)->readText();
}

void GdkClipboardBackend::readText() {
  struct Read {
    std::weak_ptr<GdkClipboardBackend> backend;
    std::uint64_t number;
  };
  // GLib hands the pointer back to the callback, which takes the read over again.
  auto read = std::make_unique<Read>(Read{weak_from_this(), ++latestRead_});
  gdk_clipboard_read_text_async(
      clipboard_, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<Read> read(static_cast<Read*>(data));
        char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
        const auto self = read->backend.lock();
        if (self && read->number == self->latestRead_) {
          self->text_ = text ? std::optional<std::string>(text) : std::nullopt;
          ++self->changes_;
        }
        g_free(text);
      },
      read.release());
}

}  // namespace platform
