// The desktop host for real: the demo program on a virtual display inside its own session bus,
// with a click and keys injected from outside and a page from a loopback server. Real time is
// measured here on purpose: the display, the bus and the web processes run on their own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/net/UrlError.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/DesktopSession.h"
#include "tests/fixtures/TestHttpServer.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using kbtest::awaitOutputMatch;
using kbtest::ChildProcess;
using kbtest::TestHttpServer;

constexpr const char* kPage =
    "<html><head><title>Blue page</title></head>"
    "<body style=\"margin:0;background:#1e90ff\"></body></html>";
constexpr const char* kCookiePage = "<html><head><title>Cookie page</title></head></html>";
constexpr const char* kNextPage = "<html><head><title>Next page</title></head></html>";
constexpr Image::Pixel kPageBlue{0x1e, 0x90, 0xff, 255};
// The demo's layout, in screen points: the snapshot has one pixel per point.
constexpr Point kButtonCorner{24, 44};  // clear of the title
constexpr Point kWebCenter{160, 260};

bool near(const Image::Pixel& pixel, const Image::Pixel& expected) {
  auto close = [](int a, int b) { return std::abs(a - b) <= 8; };
  return close(pixel.red, expected.red) && close(pixel.green, expected.green) &&
         close(pixel.blue, expected.blue);
}

Image::Pixel pixelAt(const Image& image, Point point) {
  return image.pixelAt(static_cast<int>(point.x), static_cast<int>(point.y));
}

// Whether the lines occur in the output in this order (other lines may come between them).
bool inOrder(const std::string& output, const std::vector<std::string>& lines) {
  std::size_t from = 0;
  for (const auto& line : lines) {
    const std::size_t at = ("\n" + output).find("\n" + line + "\n", from);
    if (at == std::string::npos) return false;
    from = at + line.size() + 1;
  }
  return true;
}

class HostSmokeTest : public ::testing::Test {
 protected:
  HostSmokeTest() {
    server.route("GET", "/page.html", TestHttpServer::Reply::text(200, kPage, "text/html"));
    auto cookiePage = TestHttpServer::Reply::text(200, kCookiePage, "text/html");
    cookiePage.headers.emplace_back("Set-Cookie", "page_cookie=from-page; Path=/; HttpOnly");
    server.route("GET", "/cookie.html", cookiePage);
    server.route("GET", "/next.html", TestHttpServer::Reply::text(200, kNextPage, "text/html"));
  }
  std::unique_ptr<ChildProcess> run(const std::vector<std::string>& command) const {
    return session.run(command);
  }

  // Runs a tool to the end; its output.
  std::string runToEnd(const std::vector<std::string>& command) const {
    auto tool = run(command);
    EXPECT_EQ(tool->waitForExit(10), 0) << tool->output();
    return tool->output();
  }

  TestHttpServer server;
  kbtest::DesktopSession session;
};

TEST_F(HostSmokeTest, ShowsTheScreenTakesAClickAndKeysAndShowsAPage) {
  std::string output;
  ASSERT_TRUE(session.startDisplay(output)) << output;

  const fs::path snapshot = session.root() / "snapshot.png";
  // A server whose certificate nobody trusts: the demo's load of it fails.
  TestHttpServer untrusted(TestHttpServer::Transport::kTls);
  auto demo = run(
      {HOST_DEMO_PATH, server.url("/page.html"), untrusted.url("/"), snapshot.string(), "1e90ff"});
  const auto ready = awaitOutputMatch(
      *demo, std::regex("ready button=(\\d+),(\\d+) field=(\\d+),(\\d+)\\n"), output, 20);
  ASSERT_TRUE(ready) << demo->output();
  const std::vector<std::string> button{(*ready)[1], (*ready)[2]};
  const std::vector<std::string> field{(*ready)[3], (*ready)[4]};

  // Another program's copy reaches the pasteboard; the demo's copy (on a tap) reaches them.
  auto copier = run({"xclip", "-quiet", "-selection", "clipboard", "-i"});
  copier->write("from the desktop");
  copier->closeInput();
  EXPECT_TRUE(demo->waitForOutput("pasteboard from the desktop\n")) << demo->output();

  std::string window = runToEnd({"xdotool", "search", "--sync", "--name", "Host Demo"});
  window = window.substr(0, window.find('\n'));
  runToEnd({"xdotool", "mousemove", "--window", window, button[0], button[1], "click", "1"});
  EXPECT_TRUE(demo->waitForOutput("tapped\n")) << demo->output();
  EXPECT_EQ(runToEnd({"xclip", "-selection", "clipboard", "-o"}), "from the demo");
  runToEnd(
      {"xdotool", "mousemove", "--window", window, field[0], field[1], "click", "1", "type", "k"});
  runToEnd({"xdotool", "key", "BackSpace", "type", "ok"});
  runToEnd({"xdotool", "key", "Return"});
  EXPECT_TRUE(demo->waitForOutput("return\n")) << demo->output();
  EXPECT_TRUE(inOrder(demo->output(), {"tapped", "text k", "text ", "text o", "text ok", "return"}))
      << demo->output();

  // Bounded: the page's colour shows once the web process has drawn it.
  ASSERT_TRUE(demo->waitForOutput("shown\n", 20)) << demo->output();
  const auto image = Image::withContentsOfFile(snapshot);
  ASSERT_TRUE(image);
  EXPECT_TRUE(near(pixelAt(*image, kWebCenter), kPageBlue));
  EXPECT_TRUE(near(pixelAt(*image, kButtonCorner), {204, 25, 25, 255}));

  // The delegate was asked and told about the pages, and its refusal kept the server unasked.
  const std::string page = server.url("/page.html");
  const std::string blocked = server.url("/blocked");
  EXPECT_TRUE(demo->waitForOutput("refused " + blocked + " 5\n")) << demo->output();
  EXPECT_TRUE(inOrder(demo->output(), {"allowed " + page + " 5", "did-start",
                                       "did-finish Blue page", "refused " + blocked + " 5"}))
      << demo->output();
  for (const auto& request : server.requests()) EXPECT_EQ(request.path, "/page.html");

  // The page's cookie reaches the web view's storage before its load is reported finished;
  // the storage's cookies go with the page's requests.
  ASSERT_TRUE(demo->waitForOutput("did-fail ")) << demo->output();
  demo->write("cookie " + server.url("/") + " app_cookie=from-storage\n");
  demo->write("load " + server.url("/cookie.html") + "\n");
  ASSERT_TRUE(demo->waitForOutput("did-finish Cookie page\n", 20)) << demo->output();
  EXPECT_TRUE(inOrder(demo->output(), {"stored page_cookie=from-page", "did-finish Cookie page"}))
      << demo->output();
  demo->write("load " + server.url("/next.html") + "\n");
  ASSERT_TRUE(demo->waitForOutput("did-finish Next page\n", 20)) << demo->output();
  std::vector<std::string> sent;
  for (const auto& request : server.requests()) {
    if (request.path == "/cookie.html" || request.path == "/next.html")
      sent.push_back(request.path + " " + request.header("Cookie").value_or(""));
  }
  EXPECT_EQ(sent, (std::vector<std::string>{
                      "/cookie.html app_cookie=from-storage",
                      "/next.html app_cookie=from-storage; page_cookie=from-page"}));

  // A page's needed height is that of its content at the view's width, whatever the view's own
  // height (200 points): a short page needs less, also where its html and body stretch to the
  // view's height, and a long one more; the document's trailing margins count, collapsed as the
  // page lays them out.
  struct Sized {
    const char* title;
    std::string body;
    int height;
  };
  const std::string lines = "font: 16px/20px sans-serif";
  const std::vector<Sized> pages{
      {"three-lines", "<body style='margin: 0; " + lines + "'>one<br>two<br>three</body>", 60},
      {"full-height",
       "<style>html, body { height: 100%; margin: 0 }</style><body style='" + lines +
           "'>one<br>two<br>three</body>",
       60},
      {"margins", "<body style='margin: 10px 0 30px; " + lines + "'><div>one</div></body>", 60},
      {"paragraph-margins",
       "<body style='margin: 8px; " + lines + "'><p style='margin: 14px 0'>one</p></body>", 48},
      {"long", "<body style='margin: 0'><div style='height: 500px'></div></body>", 500},
  };
  for (const auto& [title, body, height] : pages) {
    SCOPED_TRACE(title);
    demo->write("html <title>" + std::string(title) + "</title>" + body + "\n");
    const auto measured = awaitOutputMatch(
        *demo, std::regex("did-finish " + std::string(title) + "\ncontent-height (\\d+)\n"), output,
        20);
    ASSERT_TRUE(measured) << demo->output();
    // Text counts from the top of its glyphs' box to its foot: within a point of its line.
    EXPECT_NEAR(std::stoi((*measured)[1]), height, 1);
  }

  // At rest the host composes no frames and runs no GL rasteriser, in the demo or its pages,
  // also while the run loop keeps running work that changes nothing shown; work that changes a
  // label is shown.
  demo->write("idle\n");
  EXPECT_TRUE(demo->waitForOutput("idle frames 0 gl-threads 0\n", 20)) << demo->output();
  demo->write("label\n");
  const auto labelled = awaitOutputMatch(*demo, std::regex("label frames (\\d+)\\n"), output, 20);
  ASSERT_TRUE(labelled) << demo->output();
  EXPECT_GT(std::stoi((*labelled)[1]), 0);

  demo->write("quit\n");
  EXPECT_EQ(demo->waitForExit(20), 0) << demo->output();
  EXPECT_NE(demo->output().find("bye\n"), std::string::npos) << demo->output();
}

// A page whose server is down fails to load, and so does a reload while it stays down; once the
// server is back, a reload shows the page.
TEST_F(HostSmokeTest, AReloadAfterAFailedLoadAsksForThePageAgain) {
  std::string output;
  ASSERT_TRUE(session.startDisplay(output)) << output;
  TestHttpServer down(TestHttpServer::Transport::kPlain, "127.0.0.1",
                      TestHttpServer::Start::kRefusing);
  down.route("GET", "/page.html", TestHttpServer::Reply::text(200, kPage, "text/html"));
  const std::string page = down.url("/page.html");
  const fs::path snapshot = session.root() / "snapshot.png";
  // Once the page has loaded, the demo loads it once more (as its failing page).
  auto demo = run({HOST_DEMO_PATH, page, page, snapshot.string(), "1e90ff"});
  const std::string failed =
      "did-fail UrlErrorDomain " + std::to_string(UrlError::kCannotConnectToHost);
  ASSERT_TRUE(demo->waitForOutput(failed + "\n", 20)) << demo->output();
  demo->write("request\n");
  EXPECT_TRUE(demo->waitForOutput("request none\n")) << demo->output();

  // What the demo says after the command, in this order.
  const auto answers = [&](const std::string& command, const std::vector<std::string>& lines) {
    const std::size_t from = demo->output().size();
    demo->write(command + "\n");
    return demo->waitForOutput(
        [&](const std::string& said) { return inOrder(said.substr(from), lines); }, 20);
  };
  EXPECT_TRUE(answers("reload", {"allowed " + page + " 3", "did-start", failed})) << demo->output();
  down.startListening();
  EXPECT_TRUE(answers("reload", {"allowed " + page + " 3", "did-start", "did-finish Blue page"}))
      << demo->output();
  EXPECT_TRUE(demo->waitForOutput("shown\n", 20)) << demo->output();

  demo->write("quit\n");
  EXPECT_EQ(demo->waitForExit(20), 0) << demo->output();
}

// A web view dropped while its engine waits on WebKit's cookie jar (here as it is asked whether
// to start its first load, after which the engine sends the storage's cookies to WebKit) leaves
// the program running: WebKit's answer still holds part of the jar, which needs the view's
// network session. The main web view's next load reads its jar after that answer.
TEST_F(HostSmokeTest, AWebViewDroppedWhileItsCookiesAreUnderWayLeavesTheProgramRunning) {
  std::string output;
  ASSERT_TRUE(session.startDisplay(output)) << output;
  const std::string page = server.url("/page.html");
  const fs::path snapshot = session.root() / "snapshot.png";
  // The demo loads the page, then once more as its failing page.
  auto demo = run({HOST_DEMO_PATH, page, page, snapshot.string(), "1e90ff"});
  const auto finished = [&](const std::string& title, std::size_t times) {
    return demo->waitForOutput(
        [&](const std::string& said) {
          std::size_t count = 0;
          for (auto at = said.find("did-finish " + title + "\n"); at != std::string::npos;
               at = said.find("did-finish " + title + "\n", at + 1))
            ++count;
          return count >= times;
        },
        20);
  };
  ASSERT_TRUE(finished("Blue page", 2)) << demo->output();

  demo->write("cookie " + server.url("/") + " app_cookie=from-storage\n");
  demo->write("drop-asked " + server.url("/next.html") + "\n");
  ASSERT_TRUE(demo->waitForOutput("dropped\n", 20)) << demo->output();
  demo->write("load " + server.url("/cookie.html") + "\n");
  EXPECT_TRUE(finished("Cookie page", 1)) << demo->output();
  demo->write("quit\n");
  EXPECT_EQ(demo->waitForExit(20), 0) << demo->output();
  EXPECT_NE(demo->output().find("bye\n"), std::string::npos) << demo->output();
}

}  // namespace
}  // namespace platform
