#pragma once

// The desktop's clipboard behind the general pasteboard.

#include <gtk/gtk.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "internal/ClipboardTextRead.h"
#include "internal/X11ClipboardOwner.h"
#include "platform/core/PassKey.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/PasteboardBackend.h"

namespace platform {

// The display's clipboard. The text set here is at hand while the clipboard holds it, and served
// to readers by an owner of our own on an X11 display (by the toolkit elsewhere); what else
// it holds (another program's copy, a page's in this program) is read only when asked for, since
// another program may have changed it, given it up or quit since it was announced. Main thread
// only.
class GdkClipboardBackend final : public PasteboardBackend,
                                  public std::enable_shared_from_this<GdkClipboardBackend> {
 public:
  static std::shared_ptr<GdkClipboardBackend> create(GdkClipboard* clipboard);
  GdkClipboardBackend(PassKey<GdkClipboardBackend>, GdkClipboard* clipboard);
  ~GdkClipboardBackend() override;

  std::optional<std::string> string() const override;
  void requestString(StringAnswer answer) override;
  void setString(const std::string& text) override;
  std::int64_t changeCount() const override { return changes_; }

 private:
  struct Read {
    StringAnswer answer;
    std::unique_ptr<ClipboardTextRead> transfer;
    TaskHandle deadline;
  };

  static void changed(GdkClipboard* clipboard, gpointer data);
  bool holdsOwnText() const;
  std::unique_ptr<ClipboardTextRead> startRead(std::uint64_t number);
  void finishRead(std::uint64_t number, std::optional<std::string> text);

  GdkClipboard* clipboard_;  // a reference of ours
  // Serves our copies on an X11 display; null elsewhere.
  std::unique_ptr<X11ClipboardOwner> owner_;
  // Whether the last copy went to it.
  bool ownerHolds_ = false;
  GdkContentProvider* ownContent_ = nullptr;  // a reference of ours, while there is one
  std::string ownText_;
  std::int64_t changes_ = 0;
  std::uint64_t readsStarted_ = 0;
  std::map<std::uint64_t, Read> reads_;
};

}  // namespace platform
