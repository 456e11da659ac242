#include "platform/text/TextEngine.h"

#include "platform/core/SharedInstance.h"
#include "platform/text/PangoTextEngine.h"

namespace platform {
namespace {

SharedInstance<TextEngine>& sharedEngine() {
  static SharedInstance<TextEngine> instance;
  return instance;
}

}  // namespace

std::shared_ptr<TextEngine> TextEngine::shared() {
  return sharedEngine().get([] { return PangoTextEngine::create(); });
}

void TextEngine::setShared(std::shared_ptr<TextEngine> engine) {
  sharedEngine().set(std::move(engine));
}

// The previous engine is taken as it is: none yet stays none (no engine is made just to be put
// back).
ScopedTextEngine::ScopedTextEngine(std::shared_ptr<TextEngine> engine)
    : previous_(sharedEngine().get([] { return std::shared_ptr<TextEngine>(); })) {
  TextEngine::setShared(std::move(engine));
}

ScopedTextEngine::~ScopedTextEngine() {
  TextEngine::setShared(std::move(previous_));
}

}  // namespace platform
