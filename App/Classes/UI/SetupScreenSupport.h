#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/gfx/Rect.h"

namespace platform {
class Responder;
class View;
class ViewController;
}  // namespace platform
class AppDelegate;

namespace setupscreens {

// The action of the side-panel button; the panel around the screen takes it.
inline constexpr std::string_view kNavButtonAction = "didTapNavButton:";

// The app's delegate on the shared application; the screens need it.
std::shared_ptr<AppDelegate> app();

// Hands the action to the first responder above this one that performs it; false when none.
bool sendUpResponderChain(platform::Responder& from, std::string_view action);

// One element of a centred column: its size and the gap above it.
struct StackItem {
  platform::View* view;
  platform::Size size;
  float gapAbove = 0;
};
// Places the items in one horizontally centred column of the width: with padTop above and
// padBottom below, the column is centred vertically when shorter than height, else starts at the
// top. Answers the column's height with its padding.
float layOutCentredStack(const std::vector<StackItem>& items, float width, float height,
                         float padTop, float padBottom);

}  // namespace setupscreens
