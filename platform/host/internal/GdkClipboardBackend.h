#pragma once

// The desktop's clipboard behind the general pasteboard.

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/PassKey.h"
#include "platform/ui/PasteboardBackend.h"

namespace platform {

// Keeps the text of the display's clipboard at hand, since a pasteboard answers at once and the
// clipboard only answers later: every change from another program is read as it is announced.
// Main thread only.
class GdkClipboardBackend final : public PasteboardBackend,
                                  public std::enable_shared_from_this<GdkClipboardBackend> {
 public:
  static std::shared_ptr<GdkClipboardBackend> create(GdkClipboard* clipboard);
  GdkClipboardBackend(PassKey<GdkClipboardBackend>, GdkClipboard* clipboard);
  ~GdkClipboardBackend() override;

  std::optional<std::string> string() const override { return text_; }
  void setString(const std::string& text) override;
  std::int64_t changeCount() const override { return changes_; }

 private:
  static void changed(GdkClipboard* clipboard, gpointer data);
  void readText();

  GdkClipboard* clipboard_;  // a reference of ours
  std::optional<std::string> text_;
  std::int64_t changes_ = 0;
  // Only the latest read counts: an earlier one, or one overtaken by our own text, is stale.
  std::uint64_t latestRead_ = 0;
};

}  // namespace platform
