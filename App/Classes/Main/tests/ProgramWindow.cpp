/*
 * Drives another program's window by running X11 command-line tools in a desktop session and
 * reading their exit status and text. Device-relative work starts from a fresh picture: the device
 * area is found in its pixels, and points of the device's screen are shifted by that area's
 * corner. Waiting is polling against a steady-clock deadline. Two mutable fields link the calls:
 * the last good picture, which the settling check reads back, and the device last chosen from the
 * menu, from which the rows of later menu items are reckoned.
 */
#include "ProgramWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>

namespace kbtest {

using platform::Image;

namespace {

// A frame no wider than this beside the device is the window's own edge, with no title bar
// background between it and the device.
constexpr int kNarrowFrame = 8;

// A text caret's blink changes about this many pixels; an animation far more.
constexpr int kStillDifference = 120;

// The right and bottom bounds are exclusive. Callers test a point here before they ask for its
// pixel.
bool inside(const Image& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.pixelWidth() && y < image.pixelHeight();
}

// How many pixels of the device's screen two pictures of the window differ in, below the
// status bar (its clock turns with the minute).
int difference(const Image& a, const Image& b, const DeviceArea& area) {
  // Pictures of unequal size count as wholly different: 320 * 568 = 181760 pixels, far over the
  // stillness limit, so a window being resized never passes for still.
  if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight())
    return DeviceArea::kWidth * DeviceArea::kHeight;
  // Only the first picture's bounds are tested below, since by now both pictures have the same
  // size.
  int differing = 0;
  for (int y = area.y + 20; y < area.y + DeviceArea::kHeight; ++y)
    for (int x = area.x; x < area.x + DeviceArea::kWidth; ++x)
      if (inside(a, x, y) && !(a.pixelAt(x, y) == b.pixelAt(x, y))) ++differing;
  return differing;
}

// A window id as xdotool (decimal) or xwininfo (hexadecimal) writes it; 0 for none.
unsigned long windowNumber(const std::string& id) {
  // Base 0 lets the prefix choose the radix, so "0x1e00007" and "31457287" give the same number,
  // and parsing stops at a trailing newline. Ids are compared through this because the tools write
  // them differently.
  return std::strtoul(id.c_str(), nullptr, 0);
}

// The cast is needed because a duration in floating-point seconds does not convert implicitly to
// the clock's own integer ticks.
std::chrono::steady_clock::time_point secondsFromNow(double seconds) {
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
             std::chrono::duration<double>(seconds));
}

}  // namespace

DeviceArea DeviceArea::of(const Image& window) {
  return of(window, kWidth, kHeight);
}

// Reads the frame's thickness from the picture along the row at half height. For a window 400 wide
// and 640 high with a 320 × 568 screen, left is 40 and the background colour is sampled at x = 38.
// If that colour runs left as far as x = 5, the frame is 5 thick, and since the bottom frame is as
// thick, y is 640 - 5 - 568 = 67.
DeviceArea DeviceArea::of(const Image& window, int deviceWidth, int deviceHeight) {
  const int width = window.pixelWidth();
  const int height = window.pixelHeight();
  const int left = (width - deviceWidth) / 2;
  // Without two columns beside the device, the background sample would fall outside the picture;
  // the result is then the window's own corner, 0, 0.
  if (left < 2) return {};
  // As wide as the device and its frame (a wide device): the frame is all there is beside it.
  if (left <= kNarrowFrame) return {left, height - left - deviceHeight};
  const auto background = window.pixelAt(left - 2, height / 2);
  // Ends as the x of the leftmost column that still has the background's colour, which equals the
  // number of frame columns before it.
  int frame = left - 2;
  while (frame > 0 && window.pixelAt(frame - 1, height / 2) == background) --frame;
  return {left, height - frame - deviceHeight};
}

// A point that falls outside the window gives a default pixel instead of reading past the picture.
Image::Pixel DeviceArea::at(const Image& window, int deviceX, int deviceY) const {
  if (!inside(window, x + deviceX, y + deviceY)) return {};
  return window.pixelAt(x + deviceX, y + deviceY);
}

// The right and bottom edges are exclusive, so 0, 0, 10, 10 covers 100 pixels. Those outside the
// window are skipped and never reach the test.
int DeviceArea::count(const Image& window, int left, int top, int right, int bottom,
                      const std::function<bool(const Image::Pixel&)>& test) const {
  int found = 0;
  for (int row = top; row < bottom; ++row)
    for (int column = left; column < right; ++column)
      if (inside(window, x + column, y + row) && test(window.pixelAt(x + column, y + row))) ++found;
  return found;
}

std::optional<ProgramWindow> ProgramWindow::await(const DesktopSession& session, double seconds) {
  // The whole title: GTK's hidden leader window is named after the application id, which
  // holds the word too.
  auto search = session.run({"timeout", std::to_string(static_cast<int>(seconds)), "xdotool",
                             "search", "--sync", "--name", "^Kestrelbox$"});
  // The wait is five seconds longer than the limit given to the timeout tool, so normally that
  // tool ends a fruitless search and its failing status arrives here. Of several matching windows
  // the first one listed is taken.
  if (search->waitForExit(seconds + 5) != 0) return std::nullopt;
  return ProgramWindow(session, search->output().substr(0, search->output().find('\n')));
}

// Each capture writes to the same path under the session's root, replacing the previous file. The
// remembered picture changes only on success, so after a failed capture it is still the last good
// one.
std::shared_ptr<const Image> ProgramWindow::capture() const {
  const std::string path = (session_->root() / "window.png").string();
  auto tool = session_->run({WINDOW_CAPTURE_PATH, id_, path});
  if (tool->waitForExit(20) != 0) return nullptr;
  auto picture = Image::withContentsOfFile(path);
  if (picture) last_ = picture;
  return picture;
}

// Captures at least once, even with no time given, and checks the deadline only after a try and
// its pause. The device area is worked out anew for each picture, so the check follows a window
// that changes its size.
std::shared_ptr<const Image> ProgramWindow::awaitPicture(const Shows& shows, double seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  do {
    const auto picture = capture();
    if (picture && shows(*picture, DeviceArea::of(*picture))) return picture;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  } while (std::chrono::steady_clock::now() < end);
  return nullptr;
}

// Needs two pictures at least: the first has nothing to be compared with and is never accepted.
// Each later one is compared with the one just before it, about a quarter of a second older, and
// the caller's check runs only when the two are alike.
std::shared_ptr<const Image> ProgramWindow::awaitSettled(const Shows& shows, double seconds) const {
  std::shared_ptr<const Image> before;
  return awaitPicture(
      [&](const Image& picture, const DeviceArea& area) {
        const bool still = before && difference(*before, picture, area) <= kStillDifference;
        // The check receives a bare reference, so the owning pointer comes from the field that the
        // capture has just set to this same picture. It must be stored before returning, or the
        // next comparison would use an older picture.
        before = last_;
        return still && shows(picture, area);
      },
      seconds);
}

bool ProgramWindow::click(int x, int y) const {
  // As a hand does before its next key: keys typed within a few milliseconds of a click on a
  // page's field miss the field.
  constexpr int kPauseAfterClick = 100;
  return clickTimes(x, y, 1, kPauseAfterClick);
}

bool ProgramWindow::doubleClick(int x, int y, int delayMilliseconds) const {
  return clickTimes(x, y, 2, delayMilliseconds);
}

// Takes a new picture first, because the device's corner moves with the window's size: with the
// corner at 40, 67, the device's point 10, 20 is clicked at 50, 87. Move and clicks go in one
// command, so they run in order. The capture also replaces the remembered picture.
bool ProgramWindow::clickTimes(int x, int y, int times, int delayMilliseconds) const {
  const auto picture = capture();
  if (!picture) return false;
  const DeviceArea area = DeviceArea::of(*picture);
  return runTool({"xdotool", "mousemove", "--window", id_, std::to_string(area.x + x),
                  std::to_string(area.y + y), "click", "--repeat", std::to_string(times), "--delay",
                  std::to_string(delayMilliseconds), "1"});
}

// No window is named, so the keys go wherever the focus is; the tool leaves 40 milliseconds
// between them.
bool ProgramWindow::type(const std::string& text) const {
  return runTool({"xdotool", "type", "--delay", "40", text});
}

bool ProgramWindow::key(const std::vector<std::string>& keys) const {
  std::vector<std::string> command{"xdotool", "key"};
  command.insert(command.end(), keys.begin(), keys.end());
  return runTool(command);
}

// The point counts from the window's own corner, so no picture is needed, unlike a click on the
// device's screen.
bool ProgramWindow::clickWindow(int x, int y) const {
  return runTool({"xdotool", "mousemove", "--window", id_, std::to_string(x), std::to_string(y),
                  "click", "1"});
}

// X11 reports a wheel notch as a click of a button: 4 is up and 5 is down.
bool ProgramWindow::wheel(int x, int y, bool down) const {
  return runTool({"xdotool", "mousemove", "--window", id_, std::to_string(x), std::to_string(y),
                  "click", down ? "5" : "4"});
}

// The sideways notches are buttons 6, left, and 7, right.
bool ProgramWindow::wheelSideways(int x, int y, bool right) const {
  return runTool({"xdotool", "mousemove", "--window", id_, std::to_string(x), std::to_string(y),
                  "click", right ? "7" : "6"});
}

bool ProgramWindow::minimise() const {
  return runTool({"xdotool", "windowunmap", "--sync", id_});
}

bool ProgramWindow::restore() const {
  return runTool({"xdotool", "windowmap", "--sync", id_});
}

bool ProgramWindow::focus() const {
  return runTool({"xdotool", "windowfocus", "--sync", id_});
}

// Focus, stacking order and mapping are asked of separate tools, and all three must hold in the
// same round. The order alone is not enough, since the root's list includes unmapped windows.
bool ProgramWindow::awaitFrontOf(const std::string& otherId, double seconds) const {
  const auto front = [&] {
    auto focus = session_->run({"xdotool", "getwindowfocus"});
    if (focus->waitForExit(20) != 0 || windowNumber(focus->output()) != windowNumber(id_))
      return false;
    const auto stack = rootStackFromTheTop();
    if (stack.empty()) return false;
    // Going down from the top, whichever of the two windows comes first decides.
    for (const auto& id : stack) {
      if (windowNumber(id) == windowNumber(otherId)) return false;
      if (windowNumber(id) == windowNumber(id_)) break;
    }
    auto state = session_->run({"xwininfo", "-id", id_});
    return state->waitForExit(20) == 0 &&
           state->output().find("Map State: IsViewable") != std::string::npos;
  };
  for (const auto end = secondsFromNow(seconds); std::chrono::steady_clock::now() < end;) {
    if (front()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

std::vector<std::string> ProgramWindow::windowClass() const {
  auto property = session_->run({"xprop", "-notype", "-id", id_, "WM_CLASS"});
  if (property->waitForExit(20) != 0) return {};
  // WM_CLASS = "instance", "class"
  const std::string output = property->output();
  // Captures what stands between each pair of quotes, so a reply without quotes, as for a window
  // lacking the property, yields no names.
  const std::regex quoted("\"([^\"]*)\"");
  std::vector<std::string> names;
  for (auto at = std::sregex_iterator(output.begin(), output.end(), quoted);
       at != std::sregex_iterator(); ++at)
    names.push_back((*at)[1].str());
  return names;
}

std::string ProgramWindow::menuWindow() const {
  // Without a window manager the menu is a window of its own on the display, of the menu kind
  // (titled, as the toolkit titles it, by the application id).
  auto search = session_->run({"xdotool", "search", "--onlyvisible", "--name", ""});
  if (search->waitForExit(20) != 0) return {};
  std::istringstream ids(search->output());
  // The search gives one id a line; each visible window is asked for its type, and the first of
  // the menu type is returned.
  for (std::string id; std::getline(ids, id);) {
    if (id.empty()) continue;
    auto kind = session_->run({"xprop", "-id", id, "_NET_WM_WINDOW_TYPE"});
    if (kind->waitForExit(20) == 0 &&
        kind->output().find("_NET_WM_WINDOW_TYPE_MENU") != std::string::npos)
      return id;
  }
  return {};
}

bool ProgramWindow::menuShown() const {
  return !menuWindow().empty();
}

std::optional<int> ProgramWindow::menuItemRow(const std::string& item) const {
  // The menu's sections as the device shown has them: its Size section holds its own sizes.
  const bool pad = device_ == platform::UserInterfaceIdiom::Pad;
  const std::vector<std::vector<std::string>> sections{
      {"Phone", "Pad"},
      pad ? std::vector<std::string>{"768 × 1024"}
          : std::vector<std::string>{"320 × 480", "320 × 568", "375 × 667"},
      {"Rotate Left", "Rotate Right"}};
  // The item's row in the open menu: rows of 30 pixels, each section under a title.
  std::optional<int> row;
  // Counts the labels passed in all sections, while the section number adds 37 for each title
  // passed. "Phone" lies at 58, "Pad" at 88 and "320 × 480" at 58 + 60 + 37 = 155. "Rotate Left"
  // lies at 58 + 150 + 74 = 282 on a phone but at 222 on a pad, whose menu has two sizes fewer.
  int items = 0;
  for (std::size_t section = 0; section < sections.size() && !row; ++section) {
    for (const auto& label : sections[section]) {
      if (label == item) row = 58 + 30 * items + 37 * static_cast<int>(section);
      ++items;
    }
  }
  return row;
}

// Uses the rows of the device currently remembered and does not change it, even for "Phone" or
// "Pad"; only choosing through the whole menu sequence does.
bool ProgramWindow::clickMenuItem(const std::string& menu, const std::string& item) const {
  const auto row = menuItemRow(item);
  return row && runTool({"xdotool", "mousemove", "--window", menu, "70", std::to_string(*row),
                         "click", "1"});
}

bool ProgramWindow::chooseFromMenu(const std::string& item) const {
  // An unknown label is refused before the menu opens, so it does not leave a menu standing open.
  if (!menuItemRow(item)) return false;
  const auto menu = openMenu();
  if (menu.empty() || !clickMenuItem(menu, item) || !awaitMenuClosed()) return false;
  // Remembered only once the menu has closed; the next lookup needs it, as the sizes listed shift
  // the rows below them.
  if (item == "Phone" || item == "Pad")
    device_ =
        item == "Pad" ? platform::UserInterfaceIdiom::Pad : platform::UserInterfaceIdiom::Phone;
  return true;
}

std::string ProgramWindow::openMenu() const {
  const auto picture = capture();
  if (!picture || !clickMenuButton(*picture)) return {};
  std::string menu;
  for (const auto end = secondsFromNow(10); menu.empty() && std::chrono::steady_clock::now() < end;)
    menu = menuWindow();
  return menu;
}

// Measured from the right edge, so the point follows the window's width: 284 in a window 400 wide.
bool ProgramWindow::clickMenuButton(const platform::Image& picture) const {
  // Left of the title bar's minimise and close buttons.
  return clickWindow(picture.pixelWidth() - 116, 27);
}

bool ProgramWindow::closeMenuByItsButton() const {
  const auto picture = capture();
  return picture && clickMenuButton(*picture) && awaitMenuClosed();
}

bool ProgramWindow::awaitMenuClosed() const {
  for (const auto end = secondsFromNow(10); std::chrono::steady_clock::now() < end;)
    if (!menuShown()) return true;
  return false;
}

// Climbs from parent to parent until the parent is the root. A window whose parent is a frame
// gives the frame; one directly under the root gives its own id as it was stored. Five levels
// bound the climb, and a deeper window gives an empty result.
std::string ProgramWindow::topLevel() const {
  const std::regex rootLine("Root window id: (0x[0-9a-f]+)");
  const std::regex parentLine("Parent window id: (0x[0-9a-f]+)");
  std::string window = id_;
  // A frame holds its client a level or two down.
  for (int depth = 0; depth < 5; ++depth) {
    auto tree = session_->run({"xwininfo", "-tree", "-id", window});
    if (tree->waitForExit(20) != 0) return {};
    const std::string output = tree->output();
    std::smatch root;
    std::smatch parent;
    if (!std::regex_search(output, root, rootLine) ||
        !std::regex_search(output, parent, parentLine))
      return {};
    if (parent[1].str() == root[1].str()) return window;
    window = parent[1].str();
  }
  return {};
}

// The first of the two met from the top decides. The program's side is looked up by its top-level
// window, because only the root's children appear in the list.
bool ProgramWindow::menuAboveTheWindow(const std::string& menu) const {
  const std::string window = topLevel();
  if (window.empty()) return false;
  for (const auto& id : rootStackFromTheTop()) {
    if (windowNumber(id) == windowNumber(menu)) return true;
    if (windowNumber(id) == windowNumber(window)) return false;
  }
  return false;
}

std::vector<std::string> ProgramWindow::rootStackFromTheTop() const {
  std::vector<std::string> ids;
  auto stack = session_->run({"xwininfo", "-root", "-children"});
  if (stack->waitForExit(20) != 0) return ids;
  std::istringstream lines(stack->output());
  // Only lines whose first word is a hexadecimal id describe a child; the heading lines begin with
  // other words and are dropped.
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string id;
    if (words >> id && id.starts_with("0x")) ids.push_back(id);
  }
  return ids;
}

// Stacking is among siblings, so the root's child is raised: raising a window inside its frame
// would not move the frame.
bool ProgramWindow::raiseFromOutside() const {
  const std::string window = topLevel();
  return !window.empty() && runTool({"xdotool", "windowraise", window});
}

// Success means that the tool ended with status 0 within 20 seconds; its output is not looked at.
bool ProgramWindow::runTool(std::vector<std::string> command) const {
  return session_->run(command)->waitForExit(20) == 0;
}

}  // namespace kbtest
