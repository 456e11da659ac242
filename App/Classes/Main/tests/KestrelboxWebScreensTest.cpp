// The app's web screens in the real program, looked at from outside the way a user sees them:
// on a virtual display inside its own session bus and network namespace (where no page on the
// internet can be reached), with clicks injected by xdotool and the window's pixels read back.
// Real time is measured here on purpose: the display, the bus and the web processes run on
// their own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "MainTestSupport.h"
#include "OfflineDesktopTest.h"
#include "ProgramWindow.h"
#include "platform/gfx/Image.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/simdevice/SimulatedDevice.h"

namespace {

using kbtest::ChildProcess;
using kbtest::DeviceArea;
using platform::Image;

bool isLinkBlue(const Image::Pixel& p) {
  return p.blue > 200 && p.red < 90 && std::abs(p.red - p.green) < 12;
}

// The terms page's links, in the page's own blue, between the title bar and the buttons.
bool showsTermsPage(const Image& window, const DeviceArea& area) {
  return area.count(window, 0, 90, DeviceArea::kWidth, 430, isLinkBlue) > 20;
}

bool isWhite(const Image::Pixel& p) {
  return p.red > 245 && p.green > 245 && p.blue > 245;
}

// The dialog dims the whole screen, the page's area included.
bool dimmed(const Image& window, const DeviceArea& area, int x, int y) {
  const auto p = window.pixelAt(area.x + x, area.y + y);
  return p.red < 200 && p.green < 200 && p.blue < 200;
}

class KestrelboxWebScreensTest : public kbtest::OfflineDesktopTest {
 protected:
  // Room for the tablet's window, upright or turned.
  KestrelboxWebScreensTest() { session.setScreenSize("1100x1100"); }

  // Starts the program and waits for its first screen and its window. A failure here returns
  // from the helper only: callers wrap it in ASSERT_NO_FATAL_FAILURE, so that the test ends
  // with its reason and never reaches a window that is not there.
  void start(const std::vector<std::string>& arguments, const std::string& firstScreen) {
    std::vector<std::string> command{KESTRELBOX_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ASSERT_NO_FATAL_FAILURE(run(command, firstScreen));
  }

  // The same for a command that runs the program.
  void run(const std::vector<std::string>& command, const std::string& firstScreen) {
    app_ = session.run(command);
    ASSERT_TRUE(app_->waitForOutput(firstScreen, 60)) << app_->output();
    window_ = kbtest::ProgramWindow::await(session);
    ASSERT_TRUE(window_);
  }

  // Clicks the side panel's button and waits for the panel to have slid open (wrapped as start
  // is). One click: a second one could close a panel still on its way on a loaded machine.
  void openSidePanel() {
    const auto panelOpen = [](const Image& window, const DeviceArea& area) {
      const auto header = window.pixelAt(area.x + 250, area.y + 40);
      const auto rest = window.pixelAt(area.x + 310, area.y + 300);
      return header.blue > 200 && header.red < 120 && rest.red < 200;
    };
    ASSERT_TRUE(window_->click(29, 51));
    ASSERT_TRUE(window_->awaitPicture(panelOpen, 30)) << app_->output();
  }

  // Opens the app's settings through the side panel and waits for them (wrapped as start is).
  void openAppSettings() {
    ASSERT_NO_FATAL_FAILURE(openSidePanel());
    ASSERT_TRUE(window_->click(96, 303));  // Settings
    // The settings screen, once the panel has gone: nothing dimmed, the header not the panel's,
    // a white row under it (the idle screen has its dark bar there).
    ASSERT_TRUE(window_->awaitSettled(
        [](const Image& window, const DeviceArea& area) {
          return !dimmed(window, area, 310, 300) && area.at(window, 250, 40).red > 200 &&
                 isWhite(area.at(window, 160, 100));
        },
        30))
        << app_->output();
  }

  bool askToEnd() const { return OfflineDesktopTest::askToEnd(*app_); }

  std::unique_ptr<ChildProcess> app_;
  std::optional<kbtest::ProgramWindow> window_;
};

// The error dialog's box over the dimmed screen.
bool showsErrorDialog(const Image& window, const DeviceArea& area) {
  return dimmed(window, area, 160, 100) && isWhite(window.pixelAt(area.x + 160, area.y + 284));
}

TEST_F(KestrelboxWebScreensTest, TheTermsOfServiceShowTheirPage) {
  ASSERT_NO_FATAL_FAILURE(start({}, "kestrelbox: showing app state 1\n"));
  EXPECT_TRUE(window_->awaitPicture(showsTermsPage, 30)) << app_->output();
}

// The terms page's own text: its grey, neither the links' blue nor white.
bool isPageText(const Image::Pixel& p) {
  return p.red < 0x90 && std::abs(p.red - p.blue) < 12;
}

// The row of the dialog's OK: near the bottom of its box, whose lowest white row it finds.
int okRow(const Image& window, const DeviceArea& area) {
  int bottom = DeviceArea::kHeight - 1;
  while (bottom > 284 && !isWhite(area.at(window, 160, bottom))) --bottom;
  return bottom - 20;
}

// Under an alert the page stays where it was, dimmed as the rest of the screen: its text is
// darker than the dimmed page around it; after OK the page shows undimmed again.
TEST_F(KestrelboxWebScreensTest, ThePageShowsDimmedUnderTheAlertOfALinkNoProgramOpens) {
  ASSERT_NO_FATAL_FAILURE(start({}, "kestrelbox: showing app state 1\n"));
  const auto before = window_->awaitSettled(showsTermsPage, 30);
  ASSERT_TRUE(before) << app_->output();
  const DeviceArea area = DeviceArea::of(*before);
  // The page's text and a link, between the navigation bar and the buttons.
  std::vector<std::pair<int, int>> text;
  std::optional<std::pair<int, int>> link;
  for (int y = 70; y < 430; ++y) {
    for (int x = 0; x < DeviceArea::kWidth; ++x) {
      if (isPageText(area.at(*before, x, y))) text.emplace_back(x, y);
      if (!link && isLinkBlue(area.at(*before, x, y))) link.emplace(x, y);
    }
  }
  ASSERT_GT(text.size(), 200u) << "no text on the page";
  ASSERT_TRUE(link);
  // The page's margin, left of its first line.
  const int blankX = std::ranges::min_element(text)->first - 4;
  const int blankY = text.front().second;
  ASSERT_TRUE(isWhite(area.at(*before, blankX, blankY))) << "the page's margin";

  // No program on this desktop opens the link: an alert says so.
  ASSERT_TRUE(window_->click(link->first, link->second));
  const auto covered = window_->awaitSettled(showsErrorDialog, 30);
  ASSERT_TRUE(covered) << "no alert\n" << app_->output();
  const int background = area.at(*covered, blankX, blankY).red;
  EXPECT_NEAR(background, 0x7f, 8) << "the page's margin dimmed";
  // The text above the alert's box, each pixel where it was.
  int boxTop = 90;
  while (boxTop < DeviceArea::kHeight && !isWhite(area.at(*covered, 160, boxTop))) ++boxTop;
  int shown = 0;
  int missing = 0;
  for (const auto& [x, y] : text) {
    if (y >= boxTop) continue;
    ++shown;
    if (area.at(*covered, x, y).red + 0x20 > background) ++missing;
  }
  EXPECT_GT(shown, 200) << "the alert's box covers the page's text";
  EXPECT_EQ(missing, 0) << "of " << shown << " pixels of text";

  // OK: the page itself again, its text as before.
  ASSERT_TRUE(window_->click(160, okRow(*covered, area)));
  const auto after = window_->awaitSettled(
      [](const Image& window, const DeviceArea& area) { return !dimmed(window, area, 6, 420); },
      30);
  ASSERT_TRUE(after) << "the alert stayed\n" << app_->output();
  int changed = 0;
  for (const auto& [x, y] : text)
    if (!isPageText(area.at(*after, x, y))) ++changed;
  EXPECT_EQ(changed, 0) << "of " << text.size() << " pixels of text";
}

// The program's resources with a Terms page of the test's own, in the session's folder.
std::filesystem::path resourcesWithTermsPage(const kbtest::DesktopSession& session,
                                             const std::string& page) {
  namespace fs = std::filesystem;
  const fs::path resources = session.root() / "resources";
  const fs::path pages = resources / "en_US.lproj";
  fs::create_directories(pages);
  for (const auto& entry : fs::directory_iterator(KB_SOURCE_DIR "/resources"))
    if (entry.path().filename() != pages.filename())
      fs::create_symlink(entry.path(), resources / entry.path().filename());
  for (const char* name : {"termsOfService.html", "termsOfService_DE.html"})
    std::ofstream(pages / name) << page;
  return resources;
}

// A link that no program opens; a yellow field that turns the page green once it holds
// "kestrel"; below them, what the page has beyond them.
std::string termsPage(const std::string& beyond) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width\"><style>"
         "body { font-family: sans-serif; font-size: 14px; color: #666; margin: 8px; }"
         "input { background: #ffe000; border: none; width: 200px; height: 32px; }"
         "</style></head><body>"
         "<p>Read the <a href=\"https://kestrelbox.invalid/terms\">Terms of Service</a>.</p>"
         "<input id=\"field\">" +
         beyond +
         "<script>const field = document.getElementById('field');"
         "field.addEventListener('input', () => { document.body.style.background ="
         " field.value == 'kestrel' ? '#00c000' : ''; });</script></body></html>";
}

bool isFieldYellow(const Image::Pixel& p) {
  return p.red > 230 && p.green > 200 && p.blue < 60;
}

bool isPageGreen(const Image::Pixel& p) {
  return p.green > 160 && p.red < 60 && p.blue < 60;
}

// The first point of the device's screen, row by row, whose pixel passes the test.
std::optional<std::pair<int, int>> firstPoint(const Image& window, const DeviceArea& area,
                                              int width, int height,
                                              const std::function<bool(const Image::Pixel&)>& is) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (is(area.at(window, x, y))) return std::pair{x, y};
  return std::nullopt;
}

// After a click on a link that no program opens, the keys stay with the device: Space, letters
// and arrows neither open the title bar's menu nor change the device while the alert shows, and
// after its OK a field of the page, clicked, takes what is typed.
TEST_F(KestrelboxWebScreensTest, KeysAfterALinkStayWithTheDeviceAndAClickedPageFieldTakesThem) {
  const auto resources = resourcesWithTermsPage(session, termsPage(""));
  ASSERT_NO_FATAL_FAILURE(run({"env", "KB_RESOURCES_DIR=" + resources.string(), KESTRELBOX_PATH},
                              "kestrelbox: showing app state 1\n"));
  const auto page = window_->awaitSettled(
      [](const Image& window, const DeviceArea& area) {
        return area.count(window, 0, 60, DeviceArea::kWidth, 430, isLinkBlue) > 20 &&
               area.count(window, 0, 60, DeviceArea::kWidth, 430, isFieldYellow) > 1000;
      },
      30);
  ASSERT_TRUE(page) << app_->output();
  const DeviceArea area = DeviceArea::of(*page);
  const auto link = firstPoint(*page, area, DeviceArea::kWidth, 430, isLinkBlue);
  const auto field = firstPoint(*page, area, DeviceArea::kWidth, 430, isFieldYellow);
  ASSERT_TRUE(link && field);

  ASSERT_TRUE(window_->click(link->first, link->second));
  ASSERT_TRUE(window_->awaitSettled(showsErrorDialog, 30)) << "no alert\n" << app_->output();
  for (const std::vector<std::string>& keys :
       {std::vector<std::string>{"space"}, {"a", "b"}, {"Down"}}) {
    SCOPED_TRACE(keys.front());
    ASSERT_TRUE(window_->key(keys));
    EXPECT_FALSE(window_->menuShown());
    // Still the phone, the alert over the page.
    const auto after = window_->awaitSettled(showsErrorDialog, 30);
    ASSERT_TRUE(after) << "the alert went\n" << app_->output();
    EXPECT_EQ(after->pixelWidth(), page->pixelWidth());
    EXPECT_EQ(after->pixelHeight(), page->pixelHeight());
  }
  EXPECT_FALSE(window_->menuShown());

  const auto covered = window_->capture();
  ASSERT_TRUE(covered);
  ASSERT_TRUE(window_->click(160, okRow(*covered, area)));
  ASSERT_TRUE(window_->awaitSettled(
      [](const Image& window, const DeviceArea& area) { return !dimmed(window, area, 6, 420); },
      30))
      << "the alert stayed\n"
      << app_->output();
  ASSERT_TRUE(window_->click(field->first + 20, field->second + 10));
  ASSERT_TRUE(window_->type("kestrel"));
  EXPECT_TRUE(window_->awaitPicture(
      [](const Image& window, const DeviceArea& area) {
        return area.count(window, 0, 60, DeviceArea::kWidth, 430, isPageGreen) > 2000;
      },
      30))
      << "the field did not take the text\n"
      << app_->output();
}

// The page's own alert, raised by a "." typed into its field; once closed, the field turns blue
// for the first alert, red for the second.
constexpr const char* kPageAlert =
    "<script>document.getElementById('field').addEventListener('input', (event) => {"
    " if (!event.target.value.endsWith('.')) return;"
    " alert('Kestrel');"
    " event.target.style.background = event.target.value.endsWith('..') ? '#f00000' : '#0000f0';"
    " });</script>";

bool isFieldBlue(const Image::Pixel& p) {
  return p.blue > 200 && p.red < 40 && p.green < 40;
}

bool isFieldRed(const Image::Pixel& p) {
  return p.red > 200 && p.green < 40 && p.blue < 40;
}

// A page's field keeps the keys through the window's own menu, closed by Escape or by its button,
// as it does through a minimise: what is typed between the menus all reaches it, and the page's
// alert raised afterwards answers Escape and Return.
TEST_F(KestrelboxWebScreensTest, APageFieldKeepsTheKeysThroughTheWindowsMenu) {
  const auto resources = resourcesWithTermsPage(session, termsPage(kPageAlert));
  ASSERT_NO_FATAL_FAILURE(run({"env", "KB_RESOURCES_DIR=" + resources.string(), KESTRELBOX_PATH},
                              "kestrelbox: showing app state 1\n"));
  const auto countOf = [](const Image& window, bool (*is)(const Image::Pixel&)) {
    return DeviceArea::of(window).count(window, 0, 60, DeviceArea::kWidth, 430, is);
  };
  const auto page = window_->awaitSettled(
      [&](const Image& window, const DeviceArea&) {
        return countOf(window, isLinkBlue) > 20 && countOf(window, isFieldYellow) > 1000;
      },
      30);
  ASSERT_TRUE(page) << app_->output();
  const auto field =
      firstPoint(*page, DeviceArea::of(*page), DeviceArea::kWidth, 430, isFieldYellow);
  ASSERT_TRUE(field);
  ASSERT_TRUE(window_->click(field->first + 20, field->second + 10));
  ASSERT_TRUE(window_->type("kes"));

  ASSERT_FALSE(window_->openMenu().empty());
  ASSERT_TRUE(window_->key({"Escape"}));
  ASSERT_TRUE(window_->awaitMenuClosed());
  ASSERT_TRUE(window_->type("tr"));
  ASSERT_FALSE(window_->openMenu().empty());
  ASSERT_TRUE(window_->closeMenuByItsButton());
  ASSERT_TRUE(window_->type("el"));
  ASSERT_TRUE(window_->awaitPicture(
      [&](const Image& window, const DeviceArea&) { return countOf(window, isPageGreen) > 2000; },
      30))
      << "the field did not take all that was typed\n"
      << app_->output();

  // The alert dims the page while it shows, the field's colour with it; once closed, the field's
  // new colour tells that it was.
  struct Answer {
    const char* key;
    bool (*fieldBefore)(const Image::Pixel&);
    bool (*fieldAfter)(const Image::Pixel&);
  };
  for (const auto& [key, before, after] :
       {Answer{"Escape", isFieldYellow, isFieldBlue}, Answer{"Return", isFieldBlue, isFieldRed}}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(window_->type("."));
    ASSERT_TRUE(window_->awaitSettled(
        [&](const Image& window, const DeviceArea&) { return countOf(window, before) < 100; }, 30))
        << "no alert\n"
        << app_->output();
    ASSERT_TRUE(window_->key({key}));
    EXPECT_TRUE(window_->awaitPicture(
        [&](const Image& window, const DeviceArea&) { return countOf(window, after) > 1000; }, 30))
        << "the alert stayed\n"
        << app_->output();
  }
}

// The screen of the device the window shows, by its size.
struct Device {
  int width;
  int height;

  DeviceArea in(const Image& window) const { return DeviceArea::of(window, width, height); }
  // The page, on a window that holds a screen of this size (not one turned the other way).
  bool showsPage(const Image& window) const {
    const DeviceArea area = in(window);
    return window.pixelWidth() > width && window.pixelHeight() > height &&
           area.count(window, 0, 0, width, height, isLinkBlue) > 20 &&
           area.count(window, 0, 0, width, height, isFieldYellow) > 1000;
  }
  // An alert's box over the dimmed screen.
  bool showsAlert(const Image& window) const {
    const DeviceArea area = in(window);
    const auto margin = area.at(window, 6, height / 2);
    return margin.red < 200 && margin.green < 200 && margin.blue < 200 &&
           isWhite(area.at(window, width / 2, height / 2));
  }
  // The row of the alert's OK, near the bottom of its box.
  int okRow(const Image& window) const {
    const DeviceArea area = in(window);
    int bottom = height - 1;
    while (bottom > height / 2 && !isWhite(area.at(window, width / 2, bottom))) --bottom;
    return bottom - 20;
  }
};

// A page the app shows taller than the room it has (the Terms page turned, here long enough to
// be so on any device) is live where nothing covers it: its link brings the alert that no
// program opens it, in either landscape, and the wheel over it scrolls it.
class KestrelboxLandscapePageTest : public KestrelboxWebScreensTest {
 protected:
  void startOn(const char* idiom) {
    const auto resources =
        resourcesWithTermsPage(session, termsPage("<div style=\"height: 1600px\"></div>"));
    ASSERT_NO_FATAL_FAILURE(run({"env", "KB_RESOURCES_DIR=" + resources.string(), KESTRELBOX_PATH},
                                "kestrelbox: showing app state 1\n"));
    ASSERT_TRUE(window_->awaitSettled(
        [](const Image& window, const DeviceArea&) { return window.pixelWidth() > 0; }, 30));
    if (std::string(idiom) == "Pad") {
      ASSERT_TRUE(window_->chooseFromMenu("Pad"));
    }
  }

  // Turns the device, or chooses another size or device, and waits for the page at the new size.
  void turn(const char* way, const Device& device) {
    ASSERT_TRUE(window_->chooseFromMenu(way));
    ASSERT_TRUE(window_->awaitSettled(
        [&](const Image& window, const DeviceArea&) { return device.showsPage(window); }, 60))
        << way << "\n"
        << app_->output();
  }

  // Clicks the page's link: the alert shows; its OK takes it away. Answers where the link was.
  std::pair<int, int> followLink(const Device& device) {
    const auto page = window_->capture();
    const auto link =
        page ? firstPoint(*page, device.in(*page), device.width, device.height, isLinkBlue)
             : std::nullopt;
    EXPECT_TRUE(link) << "no link";
    if (!link) return {};
    const DeviceArea area = device.in(*page);
    EXPECT_TRUE(window_->clickWindow(area.x + link->first + 3, area.y + link->second + 2));
    const auto alert = window_->awaitSettled(
        [&](const Image& window, const DeviceArea&) { return device.showsAlert(window); }, 30);
    EXPECT_TRUE(alert) << "no alert\n" << app_->output();
    if (!alert) return {};
    EXPECT_TRUE(window_->clickWindow(area.x + device.width / 2, area.y + device.okRow(*alert)));
    EXPECT_TRUE(window_->awaitSettled(
        [&](const Image& window, const DeviceArea&) { return device.showsPage(window); }, 30))
        << "the alert stayed\n"
        << app_->output();
    return *link;
  }

  // One notch of the wheel over the link scrolls the page up by a notch's points.
  void scrollsAtLink(const Device& device, std::pair<int, int> link) {
    const auto before = window_->capture();
    ASSERT_TRUE(before);
    const DeviceArea area = device.in(*before);
    ASSERT_TRUE(window_->wheel(area.x + link.first + 3, area.y + link.second + 2, true));
    const auto moved = window_->awaitSettled(
        [&](const Image& window, const DeviceArea&) {
          const auto field =
              firstPoint(window, device.in(window), device.width, device.height, isFieldYellow);
          const auto was = firstPoint(*before, area, device.width, device.height, isFieldYellow);
          return field && was && field->second <= was->second - 40;
        },
        30);
    EXPECT_TRUE(moved) << "the page did not scroll\n" << app_->output();
  }
  // Left into landscape, the link; right twice into the other landscape, the link and the wheel.
  void turnBothWaysAndFollowTheLink(const char* device, Device upright) {
    ASSERT_NO_FATAL_FAILURE(startOn(device));
    const Device turned{upright.height, upright.width};
    ASSERT_NO_FATAL_FAILURE(turn("Rotate Left", turned));
    followLink(turned);
    ASSERT_NO_FATAL_FAILURE(turn("Rotate Right", upright));
    ASSERT_NO_FATAL_FAILURE(turn("Rotate Right", turned));
    const auto link = followLink(turned);
    scrollsAtLink(turned, link);
  }
};

TEST_F(KestrelboxLandscapePageTest, OnThePhone) {
  turnBothWaysAndFollowTheLink("Phone", Device{320, 568});
}

TEST_F(KestrelboxLandscapePageTest, OnTheTablet) {
  turnBothWaysAndFollowTheLink("Pad", Device{768, 1024});
}

// Another size or device starts the app anew, held as the user held the device before.
TEST_F(KestrelboxLandscapePageTest, ATurnedDeviceStaysTurnedAtAnotherSizeAndOnAnotherDevice) {
  ASSERT_NO_FATAL_FAILURE(startOn("Phone"));
  ASSERT_NO_FATAL_FAILURE(turn("Rotate Left", Device{568, 320}));
  ASSERT_NO_FATAL_FAILURE(turn("375 × 667", Device{667, 375}));
  ASSERT_NO_FATAL_FAILURE(turn("Pad", Device{1024, 768}));
  ASSERT_NO_FATAL_FAILURE(turn("Phone", Device{568, 320}));
}

// The link's blue, also lightened under a fade.
bool isBluish(const Image::Pixel& p) {
  return p.blue > 150 && p.blue - p.red > 40;
}

// The top row of the Accept button (its blue fill down the middle of the screen, under the page
// from the row given); -1 when there is none.
int acceptTop(const Image& window, const Device& device, int from) {
  const DeviceArea area = device.in(window);
  for (int y = from; y + 20 < device.height; ++y) {
    bool filled = true;
    for (int dy = 0; dy < 20 && filled; dy += 4) {
      const auto p = area.at(window, device.width / 2, y + dy);
      filled = p.blue > 180 && p.red < 120;
    }
    if (filled) return y;
  }
  return -1;
}

// In landscape on the phone, on a page longer than the screen whose every line is a link, a
// click on a link under the fade along the page's foot (a picture, which takes no touches) opens
// it (the alert that no program does), and the fade stays drawn over the page.
TEST_F(KestrelboxLandscapePageTest, OnThePhoneALinkUnderTheFadeTakesTheClick) {
  std::string lines;
  for (int i = 0; i < 40; ++i)
    lines += "<div style=\"line-height: 16px\"><a href=\"https://kestrelbox.invalid/" +
             std::to_string(i) + "\">Privacy Policy Privacy Policy Privacy Policy</a></div>";
  const auto resources = resourcesWithTermsPage(session, termsPage(lines));
  ASSERT_NO_FATAL_FAILURE(run({"env", "KB_RESOURCES_DIR=" + resources.string(), KESTRELBOX_PATH},
                              "kestrelbox: showing app state 1\n"));
  const Device turned{568, 320};
  ASSERT_TRUE(window_->chooseFromMenu("Rotate Left"));
  const auto page = window_->awaitSettled(
      [&](const Image& window, const DeviceArea&) { return turned.showsPage(window); }, 60);
  ASSERT_TRUE(page) << app_->output();
  const DeviceArea area = turned.in(*page);
  const int accept = acceptTop(*page, turned, 100);
  ASSERT_GT(accept, 100) << "no Accept button";
  // The fade: 24 points over the page's foot, which ends the layout's spacing (20) above Accept.
  const int fadeTop = accept - 20 - 24;
  const int fadeBottom = accept - 20;
  std::optional<std::pair<int, int>> link;
  for (int y = fadeTop + 2; y < fadeTop + 14 && !link; ++y)
    for (int x = 0; x < turned.width && !link; ++x)
      if (isBluish(area.at(*page, x, y))) link.emplace(x, y);
  ASSERT_TRUE(link) << "no link under the fade";
  // Drawn over the page: its lower part shows no link in its full blue, the page above it does.
  EXPECT_EQ(area.count(*page, 0, fadeBottom - 8, turned.width, fadeBottom, isLinkBlue), 0);
  EXPECT_GT(area.count(*page, 0, 0, turned.width, fadeTop, isLinkBlue), 20);

  ASSERT_TRUE(window_->clickWindow(area.x + link->first + 1, area.y + link->second));
  const auto alert = window_->awaitSettled(
      [&](const Image& window, const DeviceArea&) { return turned.showsAlert(window); }, 30);
  ASSERT_TRUE(alert) << "no alert\n" << app_->output();
  ASSERT_TRUE(window_->clickWindow(area.x + turned.width / 2, area.y + turned.okRow(*alert)));
  const auto after = window_->awaitSettled(
      [&](const Image& window, const DeviceArea&) { return turned.showsPage(window); }, 30);
  ASSERT_TRUE(after) << "the alert stayed\n" << app_->output();
  EXPECT_EQ(area.count(*after, 0, fadeBottom - 8, turned.width, fadeBottom, isLinkBlue), 0)
      << "the fade went";
}

// On the tablet the Terms page is as tall as its document: the page and its buttons stand
// centred, Accept the page's trailing margin and the layout's spacing under the last line,
// upright and turned, and the wheel over a page that fits scrolls nothing.
TEST_F(KestrelboxWebScreensTest, OnTheTabletTheTermsPageIsAsTallAsItsDocument) {
  ASSERT_NO_FATAL_FAILURE(start({}, "kestrelbox: showing app state 1\n"));
  ASSERT_TRUE(window_->awaitSettled(showsTermsPage, 30)) << app_->output();
  const auto showsText = [](const Device& device) {
    return [device](const Image& window, const DeviceArea&) {
      const DeviceArea area = device.in(window);
      return area.count(window, 0, 0, device.width, device.height, isLinkBlue) > 20 &&
             acceptTop(window, device, 150) > 0;
    };
  };
  // The spacing of the tablet's layout, the margin under the page's last paragraph (1em of its
  // 14px text; the body's 8px collapse into it), and what a line of text keeps under its lowest
  // glyph.
  constexpr int kSpacing = 45 + 14;
  constexpr int kLineDescent = 4;
  ASSERT_TRUE(window_->chooseFromMenu("Pad"));
  for (const Device device : {Device{768, 1024}, Device{1024, 768}}) {
    SCOPED_TRACE(device.width);
    if (device.width > device.height) {
      ASSERT_TRUE(window_->chooseFromMenu("Rotate Left"));
    }
    const auto page = window_->awaitSettled(showsText(device), 60);
    ASSERT_TRUE(page) << app_->output();
    const DeviceArea area = device.in(*page);
    const int accept = acceptTop(*page, device, 150);
    // The lowest row of the page's text and links above Accept.
    int last = -1;
    for (int y = 150; y < accept; ++y)
      if (area.count(*page, 0, y, device.width, y + 1,
                     [](const Image::Pixel& p) { return isPageText(p) || isLinkBlue(p); }) > 0)
        last = y;
    ASSERT_GT(last, 150) << "no text";
    EXPECT_LE(accept - (last + 1), kSpacing + kLineDescent);
    EXPECT_GT(accept - (last + 1), kSpacing - kLineDescent);

    // One notch of the wheel over the text: the page stays where it is.
    const auto link = firstPoint(*page, area, device.width, device.height, isLinkBlue);
    ASSERT_TRUE(link);
    ASSERT_TRUE(window_->wheel(area.x + link->first, area.y + link->second, true));
    const auto wheeled = window_->awaitSettled(showsText(device), 30);
    ASSERT_TRUE(wheeled);
    EXPECT_EQ(firstPoint(*wheeled, area, device.width, device.height, isLinkBlue), link)
        << "the page scrolled";
  }
}

// What the web engine's sandboxed processes say of the accessibility bus that the test's
// desktop leaves out on purpose (a user's desktop has one), taken out of a program's errors.
std::string withoutMissingAccessibilityBus(const std::string& errors) {
  static const std::regex missing(
      "\n\\*\\* \\(process:\\d+\\): WARNING \\*\\*: [0-9:.]+: "
      "(Failed to connect to bus|Can't connect to a11y bus): [^\n]*\n");
  return std::regex_replace(errors, missing, "");
}

// Started from a terminal, a desktop program writes nothing on standard error in normal use.
TEST_F(KestrelboxWebScreensTest, AFirstStartAcceptedAndTerminatedWritesNothingOnStandardError) {
  const auto errors = session.root() / "kestrelbox-stderr";
  // The leak checker's list of the suppressions it applied belongs to the test build.
  const char* leakOptions = std::getenv("LSAN_OPTIONS");
  ASSERT_NO_FATAL_FAILURE(
      run({"env",
           "LSAN_OPTIONS=" + std::string(leakOptions ? leakOptions : "") + ":print_suppressions=0",
           "sh", "-c", "exec \"$0\" 2>\"$1\"", KESTRELBOX_PATH, errors.string()},
          "kestrelbox: showing app state 1\n"));
  ASSERT_TRUE(window_->awaitPicture(showsTermsPage, 30)) << app_->output();
  ASSERT_TRUE(window_->click(160, 462));  // Accept
  EXPECT_TRUE(window_->awaitSettled(
      [](const Image& window, const DeviceArea& area) { return !showsTermsPage(window, area); },
      30))
      << "the terms stayed";

  EXPECT_TRUE(askToEnd());
  EXPECT_EQ(app_->waitForExit(30), 0) << app_->output();
  EXPECT_TRUE(
      std::regex_search(maintest::readFile(session.root() / "config/kestrelbox/defaults.json"),
                        std::regex("\"AgreedToTermsOfService\": *true")));
  EXPECT_EQ(withoutMissingAccessibilityBus(maintest::readFile(errors)), "");
}

TEST_F(KestrelboxWebScreensTest, AnUnreachablePageEndsInAnErrorDialogDrawnAboveIt) {
  ASSERT_NO_FATAL_FAILURE(
      start({"kestrelbox://home?x-source=Other"}, "kestrelbox: showing app state 6\n"));
  // The side panel's "Learn" row: a page on the internet.
  ASSERT_NO_FATAL_FAILURE(openSidePanel());
  ASSERT_TRUE(window_->click(88, 159));

  // The dialog dims the whole screen, the page's area included, with its own box on top.
  const auto shown = window_->awaitPicture(showsErrorDialog, 90);
  ASSERT_TRUE(shown) << "no error dialog\n" << app_->output();
  const DeviceArea area = DeviceArea::of(*shown);
  for (int y = 140; y < 500; y += 10) {
    SCOPED_TRACE(y);
    EXPECT_TRUE(dimmed(*shown, area, 6, y));
  }
  int white = 0;
  for (int y = 0; y < DeviceArea::kHeight; ++y)
    if (isWhite(shown->pixelAt(area.x + 160, area.y + y))) ++white;
  EXPECT_GT(white, 20) << "the dialog's box";
  EXPECT_LT(white, 300) << "a white page over the dimmed screen";
}

TEST_F(KestrelboxWebScreensTest, AnUnreachableSettingsPageLeavesNoLoadingTitle) {
  ASSERT_NO_FATAL_FAILURE(
      start({"kestrelbox://home?x-source=Other"}, "kestrelbox: showing app state 6\n"));
  ASSERT_NO_FATAL_FAILURE(openAppSettings());
  ASSERT_TRUE(window_->click(28, 152));  // Help: a page on the internet
  const auto failed = window_->awaitSettled(showsErrorDialog, 90);
  ASSERT_TRUE(failed) << "no error dialog\n" << app_->output();

  ASSERT_TRUE(window_->click(160, okRow(*failed, DeviceArea::of(*failed))));

  // The blank page under a header whose title area holds no text (the loading text is dark).
  const auto dark = [](const Image::Pixel& p) { return p.red < 150; };
  const auto settled = window_->awaitSettled(
      [](const Image& window, const DeviceArea& area) {
        return isWhite(area.at(window, 160, 300)) && isWhite(area.at(window, 160, 100));
      },
      30);
  ASSERT_TRUE(settled) << "the dialog stayed\n" << app_->output();
  EXPECT_EQ(DeviceArea::of(*settled).count(*settled, 60, 25, 260, 70, dark), 0);
}

// A copyright file whose licence text holds runs wider than a phone that no space or hyphen
// breaks: a rule of 78 dashes and an ftp URL.
constexpr const char* kLongUrl =
    "ftp://ftp.cs.berkeley.edu/pub/4bsd/README.Impt.License.Change.And.Its.Notes.txt";
std::string copyrightWithUnbrokenRuns() {
  const std::string rule = " " + std::string(78, '-') + "\n";
  return "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
         "\n"
         "Files: *\n"
         "Copyright: 1994 The Regents\n"
         "License: BSD-4-clause-UC\n" +
         rule +
         " Redistribution and use in source and binary forms, with or without\n"
         " modification, are permitted; see the notice at\n"
         " " +
         kLongUrl + "\n" + rule;
}

// The licences page the build writes, for that file and a package whose name is longer than a
// line of the phone's list (its link and heading), laid out in the real web view as wide as the
// phone: each run wraps, and the document is no wider than the view.
TEST_F(KestrelboxWebScreensTest, TheLicencesPageWrapsRunsWiderThanThePhone) {
  namespace fs = std::filesystem;
  const fs::path copyright = session.root() / "copyright";
  std::ofstream(copyright) << copyrightWithUnbrokenRuns();
  const fs::path page = session.root() / "licences.html";
  ChildProcess script({KB_SOURCE_DIR "/scripts/licences-page", "--copyright",
                       "libkestrelexampleofanamelongerthanaphonesline0", "1.0-1",
                       copyright.string(), page.string()});
  ASSERT_EQ(script.waitForExit(30), 0) << script.output();
  const std::string html = maintest::readFile(page);
  ASSERT_NE(html.find(std::string(78, '-')), std::string::npos) << html;
  ASSERT_NE(html.find(kLongUrl), std::string::npos) << html;

  auto shown = session.run({KB_PAGE_WIDTH_HELPER, page.string()});
  std::string output;
  const auto widths = kbtest::awaitOutputMatch(
      *shown, std::regex("laid out at (\\d+) scroll-width (\\d+)\n"), output, 60);
  ASSERT_TRUE(widths) << shown->output();
  EXPECT_EQ(std::stoi((*widths)[1]), DeviceArea::kWidth);
  EXPECT_LE(std::stoi((*widths)[2]), DeviceArea::kWidth);
  EXPECT_EQ(shown->waitForExit(30), 0) << shown->output();
}

// The device's notice, a page that fits a narrow view, in the tablet's settings pane: its web
// view is made as wide as the screen and narrowed to the pane while covered during the load. Once
// uncovered the page is laid out at the pane's width, at zoom 1 (innerWidth is the view's width
// over the zoom), and its document is no wider.
TEST_F(KestrelboxWebScreensTest, APageThatFitsThePaneIsLaidOutAtThePanesWidthUnzoomed) {
  const auto page = session.root() / "notice.html";
  std::ofstream(page) << kbtest::SimulatedDevice::openSourceNotice();
  auto shown = session.run({KB_PAGE_WIDTH_HELPER, "--pane", page.string()});
  std::string output;
  const auto widths = kbtest::awaitOutputMatch(
      *shown, std::regex("laid out at (\\d+) scroll-width (\\d+)\n"), output, 60);
  ASSERT_TRUE(widths) << shown->output();
  constexpr int kPaneWidth = 448;
  EXPECT_EQ(std::stoi((*widths)[1]), kPaneWidth);
  EXPECT_LE(std::stoi((*widths)[2]), kPaneWidth);
  EXPECT_EQ(shown->waitForExit(30), 0) << shown->output();
}

// The rows of the phone's screen that show a page under the navigation bar, clear of the
// scroll bar along its foot; the columns clear of the one along its side.
constexpr int kPageTop = 70;
constexpr int kPageBottom = 540;
constexpr int kPageRight = 300;

// Text and links: anything well off the page's white and the scroll bars' light grey.
bool isInk(const Image::Pixel& p) {
  return p.red < 140;
}

// The first column, and the first row, of the page's area that holds ink; -1 where none does.
int leftmostInk(const Image& window, const DeviceArea& area) {
  for (int x = 0; x < kPageRight; ++x)
    if (area.count(window, x, kPageTop, x + 1, kPageBottom, isInk) > 0) return x;
  return -1;
}
int topmostInk(const Image& window, const DeviceArea& area) {
  for (int y = kPageTop; y < kPageBottom; ++y)
    if (area.count(window, 0, y, kPageRight, y + 1, isInk) > 0) return y;
  return -1;
}

// The shipped licences page on the phone is no wider than the screen: the wheel turned sideways
// over it moves nothing, its text stays at the page's margin.
TEST_F(KestrelboxWebScreensTest, TheShippedLicencesPageDoesNotScrollSidewaysOnThePhone) {
  ASSERT_NO_FATAL_FAILURE(
      start({"kestrelbox://home?x-source=Other"}, "kestrelbox: showing app state 6\n"));
  ASSERT_NO_FATAL_FAILURE(openAppSettings());
  ASSERT_TRUE(window_->click(100, 344));  // Open-source licences
  // The list of the libraries: links in the page's blue.
  const auto page = window_->awaitSettled(
      [](const Image& window, const DeviceArea& area) {
        return area.count(window, 0, kPageTop, kPageRight, kPageBottom, isLinkBlue) > 500;
      },
      60);
  ASSERT_TRUE(page) << app_->output();
  const DeviceArea area = DeviceArea::of(*page);
  const int margin = leftmostInk(*page, area);
  ASSERT_GT(margin, 4) << "no margin left of the page's text";

  // Right, then down: once the page has moved down, the turn to the right has reached it too.
  ASSERT_TRUE(window_->wheelSideways(area.x + 160, area.y + 300, true));
  ASSERT_TRUE(window_->wheel(area.x + 160, area.y + 300, true));
  const int top = topmostInk(*page, area);
  const auto scrolled = window_->awaitSettled(
      [&](const Image& window, const DeviceArea& shown) {
        return topmostInk(window, shown) != top;
      },
      30);
  ASSERT_TRUE(scrolled) << "the page did not scroll down\n" << app_->output();
  EXPECT_EQ(leftmostInk(*scrolled, area), margin) << "the page scrolled sideways";
}

// The link's alert answers the keyboard: Escape, Return and keypad Enter each press its only
// button, OK, and the page is back as it was, its link and field where they were.
TEST_F(KestrelboxWebScreensTest, EscapeAndReturnEachCloseTheLinkAlertAndThePageIsBackAsBefore) {
  const auto resources = resourcesWithTermsPage(session, termsPage(""));
  ASSERT_NO_FATAL_FAILURE(run({"env", "KB_RESOURCES_DIR=" + resources.string(), KESTRELBOX_PATH},
                              "kestrelbox: showing app state 1\n"));
  const auto counts = [](const Image& window) {
    const DeviceArea area = DeviceArea::of(window);
    return std::pair{area.count(window, 0, 60, DeviceArea::kWidth, 430, isLinkBlue),
                     area.count(window, 0, 60, DeviceArea::kWidth, 430, isFieldYellow)};
  };
  const auto page = window_->awaitSettled(
      [&](const Image& window, const DeviceArea&) {
        const auto [link, field] = counts(window);
        return link > 20 && field > 1000;
      },
      30);
  ASSERT_TRUE(page) << app_->output();
  const DeviceArea area = DeviceArea::of(*page);
  const auto link = firstPoint(*page, area, DeviceArea::kWidth, 430, isLinkBlue);
  ASSERT_TRUE(link);

  for (const char* key : {"Escape", "Return", "KP_Enter"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(window_->click(link->first, link->second));
    ASSERT_TRUE(window_->awaitSettled(showsErrorDialog, 30)) << "no alert\n" << app_->output();
    ASSERT_TRUE(window_->key({key}));
    const auto after = window_->awaitSettled(
        [](const Image& window, const DeviceArea& area) { return !dimmed(window, area, 6, 420); },
        30);
    ASSERT_TRUE(after) << "the alert stayed\n" << app_->output();
    EXPECT_FALSE(window_->menuShown());
    EXPECT_EQ(after->pixelWidth(), page->pixelWidth());
    EXPECT_EQ(after->pixelHeight(), page->pixelHeight());
    EXPECT_EQ(counts(*after), counts(*page));
  }
}

}  // namespace
