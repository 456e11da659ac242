#include "platform/host/GLibRunLoopSource.h"

#include <glib.h>

#include <cmath>
#include <limits>
#include <utility>

#include "platform/core/Assert.h"
#include "platform/core/RunLoop.h"

namespace platform {
namespace {

struct LoopSource {
  GSource base;
  RunLoop* loop;
  gpointer tag;
  const std::function<void()>* afterWork;
};

RunLoop& loopOf(GSource* source) {
  return *reinterpret_cast<LoopSource*>(source)->loop;
}

// Milliseconds to wait, rounded up so that the loop does not wake just before its timer is due.
gint timeoutMs(const std::optional<double>& delay) {
  if (!delay) return -1;
  const double ms = std::ceil(*delay * 1000);
  return ms >= std::numeric_limits<gint>::max() ? std::numeric_limits<gint>::max()
                                                : static_cast<gint>(ms);
}

gboolean prepare(GSource* source, gint* timeout) {
  // Asked before every wait: work posted from this thread shows only here, not on the fd.
  *timeout = timeoutMs(loopOf(source).nextDelay());
  return *timeout == 0;
}

gboolean check(GSource* source) {
  const auto* self = reinterpret_cast<LoopSource*>(source);
  if (g_source_query_unix_fd(source, self->tag) & G_IO_IN) return TRUE;
  return loopOf(source).nextDelay().value_or(1) <= 0;
}

gboolean dispatch(GSource* source, GSourceFunc, gpointer) {
  const auto* self = reinterpret_cast<LoopSource*>(source);
  if (loopOf(source).runReady() && *self->afterWork) (*self->afterWork)();
  return G_SOURCE_CONTINUE;
}

GSourceFuncs kFuncs = {prepare, check, dispatch, nullptr, nullptr, nullptr};

}  // namespace

struct GLibRunLoopSource::Impl {
  GSource* source = nullptr;
  std::function<void()> afterWork;
};

GLibRunLoopSource::GLibRunLoopSource(RunLoop& loop, std::function<void()> afterWork)
    : impl_(std::make_unique<Impl>()) {
  impl_->afterWork = std::move(afterWork);
  PLATFORM_ASSERT(isMainThread(), "The run loop joins GLib's main context on the main thread");
  GSource* source = g_source_new(&kFuncs, sizeof(LoopSource));
  auto* self = reinterpret_cast<LoopSource*>(source);
  self->loop = &loop;
  self->afterWork = &impl_->afterWork;
  self->tag = g_source_add_unix_fd(source, loop.pollFd(), G_IO_IN);
  g_source_set_name(source, "RunLoop");
  // GLib takes a source that may not recurse off its poll set for each dispatch and puts it
  // back after, and each of those changes wakes GLib's own poll once more: every timer fire
  // would cost a second pass through the main loop. The loop's runReady() is reentrant.
  g_source_set_can_recurse(source, TRUE);
  g_source_attach(source, nullptr);
  impl_->source = source;
}

GLibRunLoopSource::~GLibRunLoopSource() {
  g_source_destroy(impl_->source);
  g_source_unref(impl_->source);
}

}  // namespace platform
