// A small program on the desktop host for its smoke test: a button, a text field and a web view
// on a phone screen. It reports on standard output what reached it (taps, text, the page's
// loads, the pasteboard's changes, the cookies its pages store; a tap copies "from the demo"),
// and writes a snapshot of the window once the page's colour shows in it. Commands on standard
// input: "quit" ends it; "snapshot <path>" writes one more; "cookie <URL> <name>=<value>" puts a
// cookie for the URL's host in the web view's cookie storage; "load <URL>" loads a page; "html
// <page>" loads a page given as text (each load's end also says the page's needed height,
// "content-height <points>"); "reload" reloads; "request" says the web view's request ("request
// <URL>", or "request none"); "drop-asked <URL>" has a second web view, off the window but with
// the same cookie storage, load a page and go as soon as it asks whether to ("dropped"); "idle"
// stops its own polling and editing, and after a second of rest reports how many frames the host
// composed in the next two seconds and how many GL rendering threads run in the demo and its web
// processes ("idle frames <n> gl-threads <n>").
//
//   host_demo <page URL> <failing URL> <snapshot PNG path> <page colour as RRGGBB>

#include <dirent.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/host/HostWindow.h"
#include "platform/net/HttpCookieStorage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace {

using namespace platform;

constexpr Rect kButtonFrame{{20, 40}, {120, 44}};
constexpr Rect kFieldFrame{{20, 100}, {280, 36}};
constexpr Rect kWebFrame{{20, 160}, {280, 200}};

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

Point center(const Rect& rect) {
  return {rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
}

std::string at(const HostWindow& host, const Rect& rect) {
  const Point p = host.surfacePoint(center(rect));
  return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
}

// Reports the page's loads and refuses pages named "blocked". After the first page it tries a
// blocked one and, once that is refused, the failing URL: started together, the second load
// could overtake the script's navigation before it was asked about.
class PageLog : public WebViewDelegate {
 public:
  explicit PageLog(std::string failingUrl) : failingUrl_(std::move(failingUrl)) {}

  std::optional<bool> webViewShouldStartLoad(WebView& webView, const UrlRequest& request,
                                             WebViewNavigationType type) override {
    const std::string url = request.url().absoluteString();
    const bool refused = url.ends_with("/blocked");
    say((refused ? "refused " : "allowed ") + url + " " + std::to_string(static_cast<int>(type)));
    if (refused) loadFailingUrlSoon(webView);
    return !refused;
  }
  void webViewDidStartLoad(WebView&) override { say("did-start"); }
  void webViewDidFinishLoad(WebView& webView) override {
    say("did-finish " + webView.evaluateScript("document.title"));
    say("content-height " +
        std::to_string(static_cast<int>(webView.sizeThatFits({kWebFrame.width(), 0}).height)));
    if (std::exchange(triedOthers_, true)) return;
    webView.evaluateScript("location.href = '/blocked'");
  }
  void webViewDidFailLoad(WebView&, const Error& error) override {
    say("did-fail " + error.domain() + " " + std::to_string(error.code()));
  }

 private:
  void loadFailingUrlSoon(WebView& webView) {
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(webView.shared_from_this());
    RunLoop::main().postAfterDetached(0, [weak, url = failingUrl_] {
      if (const auto view = weak.lock()) view->loadRequest(UrlRequest(*Url::parse(url)));
    });
  }

  std::string failingUrl_;
  bool triedOthers_ = false;
};

// A web view off the window that goes as soon as it asks whether to start its load (which it
// allows), as one whose owner closes it then would.
class SpareWebView : public WebViewDelegate, public std::enable_shared_from_this<SpareWebView> {
 public:
  void load(const Url& url, std::shared_ptr<HttpCookieStorage> cookies) {
    view_ = View::make<WebView>(kWebFrame);
    view_->setDelegate(shared_from_this());
    view_->setCookieStorage(std::move(cookies));
    view_->loadRequest(UrlRequest(url));
  }

  std::optional<bool> webViewShouldStartLoad(WebView&, const UrlRequest&,
                                             WebViewNavigationType) override {
    if (std::exchange(view_, nullptr)) say("dropped");
    return true;
  }

 private:
  std::shared_ptr<WebView> view_;
};

// The web view's cookie jar; says what the pages store in it.
class CookieJar : public HttpCookieStorage {
 public:
  std::vector<HttpCookie> cookies() const override { return cookies_; }
  void setCookies(const std::vector<HttpCookie>& cookies) override {
    for (const auto& cookie : cookies) {
      std::erase_if(cookies_, [&](const HttpCookie& held) {
        return held.name() == cookie.name() && held.domain() == cookie.domain() &&
               held.path() == cookie.path();
      });
      cookies_.push_back(cookie);
    }
  }
  void storeFromPage(const std::vector<HttpCookie>& cookies) {
    for (const auto& cookie : cookies) say("stored " + cookie.name() + "=" + cookie.value());
    setCookies(cookies);
  }

 private:
  std::vector<HttpCookie> cookies_;
};

// What the web view stores comes from its pages; the demo's own cookies go in directly.
class PageCookies : public HttpCookieStorage {
 public:
  explicit PageCookies(std::shared_ptr<CookieJar> jar) : jar_(std::move(jar)) {}
  std::vector<HttpCookie> cookies() const override { return jar_->cookies(); }
  void setCookies(const std::vector<HttpCookie>& cookies) override { jar_->storeFromPage(cookies); }

 private:
  std::shared_ptr<CookieJar> jar_;
};

// The GL rasteriser's threads in the process and its descendants.
int glThreads(pid_t root) {
  std::vector<pid_t> processes{root};
  int count = 0;
  for (std::size_t i = 0; i < processes.size(); ++i) {
    const std::string task = "/proc/" + std::to_string(processes[i]) + "/task";
    DIR* threads = opendir(task.c_str());
    if (!threads) continue;
    while (const dirent* entry = readdir(threads)) {
      if (entry->d_name[0] == '.') continue;
      std::string name;
      std::ifstream(task + "/" + entry->d_name + "/comm") >> name;
      if (name.starts_with("llvmpipe")) ++count;
      std::ifstream children(task + "/" + entry->d_name + "/children");
      for (pid_t child; children >> child;) processes.push_back(child);
    }
    closedir(threads);
  }
  return count;
}

struct Scene {
  std::shared_ptr<Window> window;
  std::shared_ptr<TextField> field;
  std::shared_ptr<Button> button;
  std::shared_ptr<WebView> webView;
  std::shared_ptr<PageLog> pageLog;
  std::shared_ptr<CookieJar> cookies = std::make_shared<CookieJar>();
  std::shared_ptr<SpareWebView> spare = std::make_shared<SpareWebView>();
};

std::shared_ptr<Scene> makeScene(const std::shared_ptr<Screen>& screen, const std::string& url,
                                 const std::string& failingUrl) {
  auto scene = std::make_shared<Scene>();
  scene->pageLog = std::make_shared<PageLog>(failingUrl);
  scene->window = Window::make(screen);
  scene->window->setBackgroundColor(Color::white(0.9f));

  auto button = Button::make(ButtonType::Custom, kButtonFrame);
  button->setBackgroundColor(Color::rgba(0.8f, 0.1f, 0.1f));
  button->setTitle("Tap", ControlStateNormal);
  button->addHandler(
      [](Control&) {
        Pasteboard::general()->setString("from the demo");
        say("tapped");
      },
      ControlEventTouchUpInside);
  scene->window->addSubview(button);
  scene->button = button;

  auto field = View::make<TextField>(kFieldFrame);
  field->setBackgroundColor(Color::white(1));
  field->addHandler([](Control& sender) { say("text " + static_cast<TextField&>(sender).text()); },
                    ControlEventEditingChanged);
  field->addHandler([](Control&) { say("return"); }, ControlEventEditingDidEndOnExit);
  scene->window->addSubview(field);
  scene->field = field;

  scene->webView = View::make<WebView>(kWebFrame);
  scene->webView->setDelegate(scene->pageLog);
  scene->webView->setCookieStorage(std::make_shared<PageCookies>(scene->cookies));
  scene->window->addSubview(scene->webView);
  scene->window->makeKeyAndVisible();
  scene->webView->loadRequest(UrlRequest(*Url::parse(url)));
  return scene;
}

void save(const Image& image, const std::string& path) {
  const auto png = image.pngData();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<long>(png.size()));
}

bool showsColour(const Image& image, Point point, unsigned rgb) {
  const auto pixel = image.pixelAt(static_cast<int>(point.x), static_cast<int>(point.y));
  auto near = [](int a, unsigned b) { return std::abs(a - static_cast<int>(b & 0xff)) <= 8; };
  return near(pixel.red, rgb >> 16) && near(pixel.green, rgb >> 8) && near(pixel.blue, rgb);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <page URL> <failing URL> <snapshot PNG> <RRGGBB>\n", argv[0]);
    return 2;
  }
  const std::string url = argv[1];
  const std::string failingUrl = argv[2];
  const std::string snapshotPath = argv[3];
  const unsigned colour = static_cast<unsigned>(std::stoul(argv[4], nullptr, 16));
  if (!HostWindow::initializeToolkit()) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  {
    std::weak_ptr<Scene> scene;
    HostWindow host("Host Demo", PlatformProfile::phone(), [&](const auto& screen) {
      auto made = makeScene(screen, url, failingUrl);
      scene = made;
      return std::static_pointer_cast<void>(made);
    });

    // Commands, one a line: "quit", or "snapshot <path>" (answers "saved").
    std::string pending;
    TaskHandle next;
    // Run-loop work that shows nothing, as a periodic device search does.
    std::function<void()> busy;
    busy = [&] { next = RunLoop::main().postAfter(0.1, busy); };
    struct Idle {
      HostWindow* host;
      std::uint64_t from = 0;
    } idle{&host};
    auto input = RunLoop::main().watchFd(STDIN_FILENO, kFdRead, [&](unsigned) {
      char buffer[256];
      const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
      if (count <= 0) return host.close();
      pending.append(buffer, static_cast<std::size_t>(count));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (line == "quit") host.close();
        if (line == "idle") {
          busy();
          if (const auto shown = scene.lock()) shown->field->resignFirstResponder();
          // The status bar's clock draws a frame at each new minute: measure between two.
          const auto second = static_cast<guint>(time(nullptr) % 60);
          const guint wait = second >= 55 ? (61 - second) * 1000 : 0;
          // GLib's own timers: they are no work of the run loop.
          g_timeout_add(
              wait + 1000,
              +[](gpointer data) {
                auto& at = *static_cast<Idle*>(data);
                at.from = at.host->framesComposed();
                return G_SOURCE_REMOVE;
              },
              &idle);
          g_timeout_add(
              wait + 3000,
              +[](gpointer data) {
                const auto& at = *static_cast<Idle*>(data);
                say("idle frames " + std::to_string(at.host->framesComposed() - at.from) +
                    " gl-threads " + std::to_string(glThreads(getpid())));
                return G_SOURCE_REMOVE;
              },
              &idle);
        }
        // A change of a label by run-loop work is shown: "label frames <count>" a second on.
        if (line == "label") {
          idle.from = host.framesComposed();
          if (const auto shown = scene.lock()) shown->button->setTitle("Done", ControlStateNormal);
          g_timeout_add(
              1000,
              +[](gpointer data) {
                const auto& at = *static_cast<Idle*>(data);
                say("label frames " + std::to_string(at.host->framesComposed() - at.from));
                return G_SOURCE_REMOVE;
              },
              &idle);
        }
        if (line.starts_with("snapshot ")) {
          if (const auto image = host.snapshot()) save(*image, line.substr(9));
          say("saved");
        }
        const auto shown = scene.lock();
        if (shown && line.starts_with("cookie ")) {
          // "cookie <URL> <name>=<value>"
          const std::size_t space = line.find(' ', 7);
          const std::size_t equals = line.find('=', space);
          const auto page = Url::parse(line.substr(7, space - 7));
          if (page && space != std::string::npos && equals != std::string::npos) {
            shown->cookies->setCookies({HttpCookie(line.substr(space + 1, equals - space - 1),
                                                   line.substr(equals + 1), page->host())});
          }
        }
        // Once the delegate has allowed the load, the engine sends the storage's cookies to
        // WebKit and waits for its answer: the view has gone by then.
        if (shown && line.starts_with("drop-asked ")) {
          if (const auto page = Url::parse(line.substr(11)))
            shown->spare->load(*page, std::make_shared<PageCookies>(shown->cookies));
        }
        // "html <page>": loads the page as text; its load's end says "content-height <points>".
        if (shown && line.starts_with("html ")) shown->webView->loadHtmlString(line.substr(5));
        if (shown && line == "reload") shown->webView->reload();
        if (shown && line == "request") {
          const auto request = shown->webView->request();
          say("request " + (request ? request->url().absoluteString() : std::string("none")));
        }
        if (shown && line.starts_with("load ")) {
          if (const auto page = Url::parse(line.substr(5)))
            shown->webView->loadRequest(UrlRequest(*page));
        }
      }
    });
    // Real time on purpose: the page and the clipboard's news come from other processes at
    // their own pace.
    bool ready = false;
    bool shown = false;
    std::int64_t pasteboardChanges = 0;
    std::function<void()> poll;
    poll = [&] {
      next = RunLoop::main().postAfter(0.1, poll);
      const auto image = host.snapshot();
      if (!image) return;
      const auto pasteboard = Pasteboard::general();
      if (!std::exchange(ready, true)) {
        // Laid out: the surface points are known now.
        pasteboardChanges = pasteboard->changeCount();
        say("ready button=" + at(host, kButtonFrame) + " field=" + at(host, kFieldFrame));
      }
      if (pasteboard->changeCount() != std::exchange(pasteboardChanges, pasteboard->changeCount()))
        pasteboard->requestString(
            [](const std::optional<std::string>& text) { say("pasteboard " + text.value_or("")); });
      if (!shown && showsColour(*image, center(kWebFrame), colour)) {
        save(*image, snapshotPath);
        shown = true;
        say("shown");
      }
    };
    next = RunLoop::main().postAfter(0.1, poll);
    host.runUntilClosed();
  }
  say("bye");
  return 0;
}
