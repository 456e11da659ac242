/*
 * Keeps the screen's orientation and the list of windows on it, and holds the shared main screen.
 * Windows are held weakly, so the list never keeps one alive, and readers pass over those that are
 * gone. Changes to the orientation or the list are noted as display damage.
 */
#include "platform/ui/Screen.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/core/SharedInstance.h"
#include "platform/ui/DisplayDamage.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

SharedInstance<Screen>& mainSlot() {
  static SharedInstance<Screen> screen;
  return screen;
}

}  // namespace

std::shared_ptr<Screen> Screen::main() {
  PLATFORM_ASSERT_MAIN_THREAD();
  return mainSlot().get([] { return std::make_shared<Screen>(PlatformProfile::phone()); });
}

void Screen::setMain(std::shared_ptr<Screen> screen) {
  PLATFORM_ASSERT_MAIN_THREAD();
  mainSlot().set(std::move(screen));
}

Rect Screen::bounds() const {
  const Size size = profile_.screenSize;
  if (isLandscape(orientation_) && profile_.features.fixedCoordinateSpace) {
    // A portrait size of 320 by 568 gives 568 by 320 here. Without the fixed coordinate space the
    // portrait size stays even in landscape.
    return {{0, 0}, {size.height, size.width}};
  }
  return {{0, 0}, size};
}

void Screen::setOrientation(InterfaceOrientation orientation) {
  if (orientation == orientation_) return;
  orientation_ = orientation;
  DisplayDamage::note();
}

std::vector<std::shared_ptr<Window>> Screen::windows() const {
  std::vector<std::shared_ptr<Window>> visible = allWindows();
  std::erase_if(visible, [](const auto& window) { return window->isHidden(); });
  return visible;
}

std::vector<std::shared_ptr<Window>> Screen::allWindows() const {
  std::vector<std::shared_ptr<Window>> live;
  for (const auto& weak : windows_)
    if (auto window = weak.lock()) live.push_back(std::move(window));
  // The sort must be stable: windows of equal level keep the order in which they were added.
  std::stable_sort(live.begin(), live.end(), [](const auto& a, const auto& b) {
    return a->windowLevel() < b->windowLevel();
  });
  return live;
}

void Screen::addWindow(const std::shared_ptr<Window>& window) {
  // Taking it out first keeps a window from being listed twice and moves one that is added again
  // behind the others of its level.
  removeWindow(*window);
  windows_.push_back(window);
  DisplayDamage::note();
}

void Screen::removeWindow(const Window& window) {
  std::erase_if(windows_, [&window](const std::weak_ptr<Window>& weak) {
    const auto live = weak.lock();
    // Entries of windows that no longer exist are swept out along the way.
    return !live || live.get() == &window;
  });
  DisplayDamage::note();
}

}  // namespace platform
