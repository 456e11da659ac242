/*
 * Keeps one stack of drawing contexts per thread, whose last entry is the current context. Each
 * entry remembers whether beginImageContext pushed it, so endImageContext leaves a context from
 * pushContext in place. The main screen's scale is separate from the stacks: one atomic value that
 * all threads share.
 */
#include "platform/gfx/GraphicsContextStack.h"

#include <atomic>
#include <vector>

#include "platform/gfx/Image.h"

namespace platform {

namespace {

struct Entry {
  std::shared_ptr<GraphicsContext> context;
  bool isImageContext = false;
};

std::vector<Entry>& stack() {
  thread_local std::vector<Entry> entries;
  return entries;
}

std::atomic<float> screenScale{1};

}  // namespace

void GraphicsContextStack::beginImageContext(Size size, bool opaque, float scale) {
  if (scale <= 0) scale = mainScreenScale();
  // The entry is pushed even if createBitmap returns null, so that one endImageContext still
  // balances this call; until then currentContext returns null.
  stack().push_back({GraphicsContext::createBitmap(size, opaque, scale), true});
}

std::shared_ptr<const Image> GraphicsContextStack::imageFromCurrentImageContext() {
  const auto context = currentContext();
  return context ? context->makeImage() : nullptr;
}

void GraphicsContextStack::endImageContext() {
  if (!stack().empty() && stack().back().isImageContext) stack().pop_back();
}

void GraphicsContextStack::pushContext(std::shared_ptr<GraphicsContext> context) {
  stack().push_back({std::move(context), false});
}

void GraphicsContextStack::popContext() {
  if (!stack().empty()) stack().pop_back();
}

std::shared_ptr<GraphicsContext> GraphicsContextStack::currentContext() {
  return stack().empty() ? nullptr : stack().back().context;
}

float GraphicsContextStack::mainScreenScale() {
  return screenScale.load();
}

void GraphicsContextStack::setMainScreenScale(float scale) {
  screenScale.store(scale);
}

}  // namespace platform
