/*
 * Turns simulated gestures, keys and device events into calls on a screen's windows and the shared
 * application, and lets the main run loop work after each. A gesture picks its window once,
 * through targetAt, then sends its phases there through touch, with wait moving time on between
 * them. Typing is cut into characters and goes through pressKeys to the text input that has the
 * keys. Searches and dumps walk the visible windows, while snapshots go through a compositor that
 * is kept between frames.
 */
#include "platform/uidriver/UiDriver.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/TextInput.h"
#include "platform/uidriver/ViewFinder.h"
#include "platform/uidriver/ViewTreeDump.h"

namespace platform {
namespace {

constexpr double kTapDuration = 0.05;
constexpr double kMoveInterval = 1.0 / 60;
constexpr double kFlickDuration = 0.1;

// The byte length of the UTF-8 sequence that starts with the byte.
std::size_t sequenceLength(unsigned char lead) {
  // The tests run from the highest lead byte down, so the first that holds decides: 0xC3, which
  // starts "é", gives 2. ASCII and stray continuation bytes (0x80 to 0xBF) count as one byte, so a
  // caller always advances.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

Point lerp(Point from, Point to, double t) {
  return {from.x + static_cast<float>(t) * (to.x - from.x),
          from.y + static_cast<float>(t) * (to.y - from.y)};
}

}  // namespace

UiDriver::UiDriver(std::shared_ptr<Screen> screen) : screen_(std::move(screen)) {
  PLATFORM_ASSERT(screen_ != nullptr, "a driver needs a screen");
}

UiDriver::~UiDriver() = default;

std::vector<std::shared_ptr<Window>> UiDriver::windowsTopFirst() const {
  // A copy, so reversing and filtering leave the screen's own list as it was. The screen lists its
  // lowest window first.
  auto windows = screen_->windows();
  std::reverse(windows.begin(), windows.end());
  std::erase_if(windows, [](const auto& window) { return window->isHidden(); });
  return windows;
}

void UiDriver::layOut() const {
  for (const auto& window : screen_->windows()) window->layoutIfNeeded();
}

UiDriver::Target UiDriver::targetAt(Point point) const {
  // Pending layout has to be done first, or the hit test would use old frames.
  layOut();
  const auto windows = windowsTopFirst();
  PLATFORM_ASSERT(!windows.empty(), "no visible window to touch");
  for (const auto& window : windows) {
    const Point local = window->transformToScreen().inverted().apply(point);
    if (window->hitTest(local)) return {window, local};
  }
  // No window claims the point, so the topmost visible one gets the touch anyway; a tap on empty
  // space is still delivered.
  const auto& top = windows.front();
  return {top, top->transformToScreen().inverted().apply(point)};
}

Point UiDriver::centreOnScreen(const View& view) {
  PLATFORM_ASSERT(view.window() != nullptr, "the view is in no window");
  const Rect bounds = view.bounds();
  // The centre is taken in the view's own coordinates and then mapped. A view at (20 40; 120 44)
  // in a window at the screen's origin has its centre at (60, 22), which becomes (80, 62).
  return view.transformToScreen().apply(Point{bounds.midX(), bounds.midY()});
}

void UiDriver::touch(const Target& target, std::int32_t id, TouchPhase phase) {
  target.window->sendTouch(id, phase, target.location);
  // Work that the touch made ready runs before the caller sends the next phase or looks at the
  // result.
  RunLoop::main().runReady();
}

void UiDriver::tap(Point point) {
  // Found once and used for both phases, so the end of the touch reaches the window that saw it
  // begin, even if another window has appeared in between.
  const Target target = targetAt(point);
  const std::int32_t id = nextTouchId_++;
  touch(target, id, TouchPhase::Began);
  wait(kTapDuration);
  touch(target, id, TouchPhase::Ended);
}

void UiDriver::tap(const View& view) {
  tap(centreOnScreen(view));
}

void UiDriver::drag(Point from, Point to, double duration) {
  Target target = targetAt(from);
  // Taken once at the start: later points are mapped into the first window, wherever on the screen
  // they lie.
  const AffineTransform toWindow = target.window->transformToScreen().inverted();
  const std::int32_t id = nextTouchId_++;
  touch(target, id, TouchPhase::Began);
  // 0.5 s gives 30 steps and a flick's 0.1 s gives 6. At least two moves are sent, even for a
  // duration of zero.
  const int steps = std::max(2, static_cast<int>(std::lround(duration / kMoveInterval)));
  // Counting from 1 skips the starting point, already sent with Began, and makes the last step
  // land on the end point.
  for (int step = 1; step <= steps; ++step) {
    wait(duration / steps);
    target.location = toWindow.apply(lerp(from, to, static_cast<double>(step) / steps));
    touch(target, id, TouchPhase::Moved);
  }
  touch(target, id, TouchPhase::Ended);
}

void UiDriver::pan(Point from, Point to, double duration) {
  drag(from, to, duration);
}

void UiDriver::pan(const View& view, Point translation, double duration) {
  const Point from = centreOnScreen(view);
  drag(from, {from.x + translation.x, from.y + translation.y}, duration);
}

void UiDriver::flick(Point from, Point to) {
  drag(from, to, kFlickDuration);
}

void UiDriver::longPress(Point point, double duration) {
  const Target target = targetAt(point);
  const std::int32_t id = nextTouchId_++;
  touch(target, id, TouchPhase::Began);
  wait(duration);
  touch(target, id, TouchPhase::Ended);
}

void UiDriver::longPress(const View& view, double duration) {
  longPress(centreOnScreen(view), duration);
}

void UiDriver::wait(double seconds) {
  RunLoop::main().runFor(seconds);
}

void UiDriver::rotate(InterfaceOrientation orientation) {
  Application::shared()->rotate(orientation);
  // A half turn takes two quarter turns' time.
  wait(2 * Application::kRotationDuration);
}

void UiDriver::enterBackground() {
  Application::shared()->enterBackground();
  RunLoop::main().runReady();
}

void UiDriver::enterForeground() {
  Application::shared()->enterForeground();
  RunLoop::main().runReady();
}

void UiDriver::receiveMemoryWarning() {
  Application::shared()->receiveMemoryWarning();
  RunLoop::main().runReady();
}

std::shared_ptr<View> UiDriver::firstResponder() const {
  // Hidden windows are left out, so a hidden key window yields null here.
  for (const auto& window : windowsTopFirst())
    if (window->isKeyWindow()) return window->firstResponder();
  return nullptr;
}

bool UiDriver::pressKeys(int count, const std::function<void(TextInput&)>& press) {
  // Looked up once, before the loop: all the presses go to this input, even if one of them moves
  // the keys elsewhere.
  const auto input = keyTextInput(*screen_);
  if (!input) return false;
  for (int i = 0; i < count; ++i) {
    press(*input);
    RunLoop::main().runReady();
  }
  return true;
}

bool UiDriver::typeText(std::string_view text) {
  std::vector<std::string_view> keys;
  for (std::size_t i = 0; i < text.size();) {
    // The length is capped at what remains, so text cut off inside a character cannot read past
    // the end. "né\n" becomes three keys of 1, 2 and 1 bytes.
    const std::size_t length =
        std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    keys.push_back(text.substr(i, length));
    i += length;
  }
  std::size_t next = 0;
  // Empty text presses nothing, yet the result still tells whether an input has the keys.
  return pressKeys(static_cast<int>(keys.size()),
                   [&](TextInput& input) { input.insertText(keys[next++]); });
}

bool UiDriver::deleteBackward(int times) {
  return pressKeys(times, [](TextInput& input) { input.deleteBackward(); });
}

bool UiDriver::pressKey(Key key) {
  // The order matters: Return is typed first, and sendKey hears it only when no text input has the
  // keys. Other keys skip the typing.
  const bool taken = (key == Key::Return && typeText("\n")) || sendKey(*screen_, key);
  RunLoop::main().runReady();
  return taken;
}

std::shared_ptr<View> UiDriver::findFirst(const ViewFinder::Predicate& predicate) const {
  for (const auto& window : windowsTopFirst())
    if (auto view = ViewFinder::find(window, predicate)) return view;
  return nullptr;
}

std::shared_ptr<View> UiDriver::findByIdentifier(std::string_view accessibilityIdentifier) const {
  return findFirst(ViewFinder::withIdentifier(accessibilityIdentifier));
}

std::shared_ptr<View> UiDriver::findByClass(std::string_view className) const {
  return findFirst(ViewFinder::ofClass(className));
}

std::vector<std::shared_ptr<View>> UiDriver::findAllByClass(std::string_view className) const {
  std::vector<std::shared_ptr<View>> all;
  for (const auto& window : windowsTopFirst()) {
    auto found = ViewFinder::findAll(window, ViewFinder::ofClass(className));
    all.insert(all.end(), found.begin(), found.end());
  }
  return all;
}

std::shared_ptr<View> UiDriver::findByText(std::string_view text) const {
  return findFirst(ViewFinder::showingText(text));
}

std::string UiDriver::dumpViewTree() const {
  // The dump prints frames, so layout has to be up to date.
  layOut();
  std::string dump;
  auto windows = windowsTopFirst();
  // Reversed back to lowest first, the order in which the windows are stacked.
  std::reverse(windows.begin(), windows.end());
  for (const auto& window : windows) dump += ViewTreeDump::of(*window);
  return dump;
}

std::shared_ptr<const Image> UiDriver::renderFrame() {
  // Made on the first frame and reused for later ones.
  if (!compositor_) compositor_ = std::make_unique<Compositor>(screen_);
  compositor_->renderFrame();
  return compositor_->image();
}

SnapshotComparison UiDriver::compareSnapshot(const std::filesystem::path& reference,
                                             SnapshotComparison::Tolerance tolerance) {
  const auto image = renderFrame();
  PLATFORM_ASSERT(image != nullptr, "the compositor made no image");
  return SnapshotComparison::compare(*image, reference, tolerance);
}

}  // namespace platform
