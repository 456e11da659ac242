// Lays a page out in a web view on the desktop host and says how wide the view lays it out and
// how wide the page's document is ("laid out at <CSS px> scroll-width <CSS px>"), then ends
// (test code, not a product).
//
//   kb_page_width_helper <page file>
//   kb_page_width_helper --pane <page file>
//
// Alone, the view is as wide as the phone's screen and the widths are said once the load has
// finished. With --pane it is a tablet's view that zooms pages to fit, moved into a settings
// pane: shown as wide as the screen, then narrowed to the pane's width while a cover hides it
// and the page loads, uncovered once the load has finished; the widths are said once the page
// is measured at the pane's width, or after some seconds as they are then.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/Timer.h"
#include "platform/core/Url.h"
#include "platform/gfx/Color.h"
#include "platform/host/HostWindow.h"
#include "platform/net/UrlRequest.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace {

using namespace platform;

// The pane beside the tablet's list, in points.
constexpr float kPaneWidth = 448;
// How long the widths wait for the page to be measured at the pane's width.
constexpr double kWaitSeconds = 20;

std::string widthsOf(WebView& webView) {
  return webView.evaluateScript(
      "'laid out at ' + innerWidth + ' scroll-width ' + document.documentElement.scrollWidth");
}

// Says the widths when the page has loaded (the engine reports that once the page is laid out
// at the view's width), or why it did not load; then the program is done.
class WidthReport : public WebViewDelegate {
 public:
  void webViewDidFinishLoad(WebView& webView) override {
    // A copy: the step may set the next one.
    if (loaded) return std::function(loaded)(webView);
    std::printf("%s\n", widthsOf(webView).c_str());
    end(0);
  }
  void webViewDidFailLoad(WebView&, const Error& error) override {
    std::printf("failed %s %ld\n", error.domain().c_str(), error.code());
    end(1);
  }

  // Instead of saying the widths at once.
  std::function<void(WebView&)> loaded;
  std::function<void(int)> done;

  void end(int status) {
    std::fflush(stdout);
    if (done) done(status);
  }
};

struct Scene {
  std::shared_ptr<Window> window;
  std::shared_ptr<WebView> webView;
  std::shared_ptr<View> cover;
  ObservationToken sizes;
  std::shared_ptr<Timer> deadline;
  bool said = false;
};

// The pane's road: an empty page shown as wide as the screen, so that the view is laid out at
// that width; then covered and narrowed to the pane while the page loads; uncovered once
// loaded. The widths once the engine has measured the page at the pane's width, or when the
// time is up.
void showInPane(Scene& scene, WidthReport& report, const UrlRequest& page) {
  scene.webView->setScalesPageToFit(true);
  scene.webView->loadHtmlString("<!DOCTYPE html><title>Empty</title>");
  report.loaded = [&scene, &report, page](WebView& webView) {
    const Rect screen = scene.window->bounds();
    scene.cover = View::make<View>(screen);
    scene.cover->setBackgroundColor(Color::white(1));
    scene.window->addSubview(scene.cover);
    webView.setFrame(Rect(screen.size.width - kPaneWidth, 0, kPaneWidth, screen.size.height));
    webView.loadRequest(page);
    report.loaded = [&scene, &report](WebView& loaded) {
      const auto say = [&scene, &report] {
        if (std::exchange(scene.said, true)) return;
        std::printf("%s\n", widthsOf(*scene.webView).c_str());
        report.end(0);
      };
      scene.sizes = loaded.observeContentSize([say](const Size& size) {
        if (size.width == kPaneWidth) say();
      });
      scene.deadline = Timer::scheduled(kWaitSeconds, false, [say](Timer&) { say(); });
      scene.cover->removeFromSuperview();
    };
  };
}

}  // namespace

int main(int argc, char** argv) {
  const bool pane = argc == 3 && std::strcmp(argv[1], "--pane") == 0;
  if (argc != 2 && !pane) {
    std::fprintf(stderr, "usage: %s [--pane] <page file>\n", argv[0]);
    return 2;
  }
  const auto url = Url::parse(
      "file://" + Url::percentEncode(std::filesystem::absolute(argv[argc - 1]).string(), "/"));
  if (!url || !HostWindow::initializeToolkit()) {
    std::fprintf(stderr, "no page URL or no display\n");
    return 2;
  }
  const auto report = std::make_shared<WidthReport>();
  int status = 1;
  auto scene = std::make_shared<Scene>();
  HostWindow host("Page Width", pane ? PlatformProfile::pad() : PlatformProfile::phone(),
                  [&](const auto& screen) {
                    scene->window = Window::make(screen);
                    scene->webView = View::make<WebView>(screen->bounds());
                    scene->webView->setDelegate(report);
                    scene->window->addSubview(scene->webView);
                    scene->window->makeKeyAndVisible();
                    if (pane)
                      showInPane(*scene, *report, UrlRequest(*url));
                    else
                      scene->webView->loadRequest(UrlRequest(*url));
                    return std::static_pointer_cast<void>(scene);
                  });
  report->done = [&](int ended) {
    status = ended;
    host.close();
  };
  host.runUntilClosed();
  return status;
}
