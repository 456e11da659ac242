// The kestrelbox window's own menu among the desktop's windows, with no window manager and in a
// window manager's frame: shown above the window while it is open, and gone when the window is
// brought forward over it, minimised, handed a link or leaves the keys to another window. Real time
// is measured here on purpose: the display and the program run on their own.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OfflineDesktopTest.h"
#include "ProgramWindow.h"
#include "tests/fixtures/ChildProcess.h"

namespace {

using kbtest::ChildProcess;

class KestrelboxWindowMenuTest : public kbtest::OfflineDesktopTest {
 protected:
  static constexpr const char* kTermsShown = "kestrelbox: showing app state 1\n";
  static constexpr const char* kHomeShown = "kestrelbox: showing app state 6\n";

  // The desktops the menu is tried on.
  struct Desktop {
    const char* name;
    bool framing;
  };
  static std::vector<Desktop> desktops() {
    return {{"no window manager", false}, {"a framing window manager", true}};
  }

  // The desktop's window manager, where it has one, and the program on it showing its first
  // screen.
  struct Started {
    std::unique_ptr<ChildProcess> manager;
    std::unique_ptr<ChildProcess> program;
    std::optional<kbtest::ProgramWindow> window;
  };
  Started start(const Desktop& desktop) const {
    Started started;
    if (desktop.framing) {
      started.manager = session.run({KB_FRAMING_WINDOW_MANAGER});
      if (!started.manager->waitForOutput("framing\n", 20)) {
        ADD_FAILURE() << "no window manager\n" << started.manager->output();
        return started;
      }
    }
    started.program = session.run({KESTRELBOX_PATH});
    if (!started.program->waitForOutput(kTermsShown, 60)) {
      ADD_FAILURE() << "no first screen\n" << started.program->output();
      return started;
    }
    started.window = kbtest::ProgramWindow::await(session, 30);
    if (!started.window) ADD_FAILURE() << "no window";
    return started;
  }

  static void end(Started& started) {
    EXPECT_TRUE(askToEnd(*started.program));
    EXPECT_EQ(started.program->waitForExit(30), 0) << started.program->output();
    if (started.manager) started.manager->terminate();
  }
};

// Open, the menu lies above the window, where the user sees it. The window brought forward over
// it from outside closes it, so that a click where an item lay ("Pad", which would change the
// device) reaches the window, not the hidden item.
TEST_F(KestrelboxWindowMenuTest, TheOpenMenuShowsAboveTheWindowAndGoesWhenTheWindowComesOverIt) {
  for (const auto& desktop : desktops()) {
    SCOPED_TRACE(desktop.name);
    auto started = start(desktop);
    ASSERT_TRUE(started.window);
    const auto& window = *started.window;

    for (int time = 0; time < 2; ++time) {
      const auto menu = window.openMenu();
      ASSERT_FALSE(menu.empty());
      EXPECT_TRUE(window.menuAboveTheWindow(menu));
      ASSERT_TRUE(window.raiseFromOutside());
      EXPECT_TRUE(window.awaitMenuClosed());
      ASSERT_TRUE(window.clickMenuItem(menu, "Pad"));
    }
    EXPECT_FALSE(window.awaitPicture(
        [](const platform::Image& w, const kbtest::DeviceArea&) { return w.pixelWidth() > 700; },
        3))
        << "a hidden item was carried out";
    end(started);
  }
}

// Minimised, the window takes its menu along, and brings none back when restored; a link handed
// to the program brings the window forward without its menu.
TEST_F(KestrelboxWindowMenuTest, TheMenuGoesWithAMinimiseAndWithALinkHandedOver) {
  for (const auto& desktop : desktops()) {
    SCOPED_TRACE(desktop.name);
    auto started = start(desktop);
    ASSERT_TRUE(started.window);
    const auto& window = *started.window;

    ASSERT_FALSE(window.openMenu().empty());
    ASSERT_TRUE(window.minimise());
    EXPECT_TRUE(window.awaitMenuClosed());
    ASSERT_TRUE(window.restore());
    EXPECT_TRUE(window.awaitMenuClosed());

    ASSERT_FALSE(window.openMenu().empty());
    auto later = session.run({KESTRELBOX_PATH, "kestrelbox://home?x-source=Other"});
    EXPECT_EQ(later->waitForExit(30), 0) << later->output();
    ASSERT_TRUE(started.program->waitForOutput(kHomeShown, 30)) << started.program->output();
    EXPECT_TRUE(window.awaitMenuClosed());
    end(started);
  }
}

// Another program's window given the keys while the menu is open (a window manager activating it)
// closes the menu, and the keys typed then reach that window: none moves the menu's highlight,
// and Return carries out no item of it.
TEST_F(KestrelboxWindowMenuTest, TheMenuGoesWhenAnotherWindowTakesTheKeys) {
  for (const auto& desktop : desktops()) {
    SCOPED_TRACE(desktop.name);
    auto started = start(desktop);
    ASSERT_TRUE(started.window);
    const auto& window = *started.window;
    const auto before = window.capture();
    ASSERT_TRUE(before);
    // Return in it presses its default button, which ends it with the button's status.
    auto other = session.run({"xmessage", "-geometry", "+700+0", "-title", "Other Window",
                              "-buttons", "okay:7", "-default", "okay", "another program"});
    auto search = session.run({"xdotool", "search", "--sync", "--name", "^Other Window$"});
    ASSERT_EQ(search->waitForExit(20), 0) << search->output();
    const std::string otherId = search->output().substr(0, search->output().find('\n'));

    ASSERT_FALSE(window.openMenu().empty());
    ASSERT_EQ(session.run({"xdotool", "windowfocus", otherId})->waitForExit(20), 0);
    EXPECT_TRUE(window.awaitMenuClosed());
    ASSERT_TRUE(window.key({"Down", "Down", "Return"}));
    EXPECT_EQ(other->waitForExit(10), 7) << "the keys did not reach the other window";
    EXPECT_FALSE(window.awaitPicture(
        [&](const platform::Image& now, const kbtest::DeviceArea&) {
          return now.pixelHeight() != before->pixelHeight();
        },
        3))
        << "an item of the menu was carried out";
    end(started);
  }
}

}  // namespace
