#pragma once

#include <memory>

namespace platform {

class View;

// The deferred layout pass: views that set needs layout are laid out on the next turn of the
// main run loop (the compositor also lays out before it draws).
void scheduleLayoutPass(const std::shared_ptr<View>& view);

}  // namespace platform
