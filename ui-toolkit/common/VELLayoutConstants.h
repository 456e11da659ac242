#pragma once

// The height of the side view's header button.
constexpr float VELHeaderButtonHeight() {
  return 80;
}
// 20 points where the status bar lies over full-screen views, else 0; decided on first use.
float VELStatusBarOffset();
