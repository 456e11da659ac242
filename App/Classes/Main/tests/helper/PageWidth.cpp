// Lays a page out in a web view as wide as the phone's screen, on the desktop host, and says how
// wide the view lays it out and how wide the page's document is once its load has finished
// ("laid out at <CSS px> scroll-width <CSS px>"), then ends (test code, not a product).
//
//   kb_page_width_helper <page file>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/Url.h"
#include "platform/host/HostWindow.h"
#include "platform/net/UrlRequest.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace {

using namespace platform;

// Says the widths when the page has loaded (the engine reports that once the page is laid out
// at the view's width), or why it did not load; then the program is done.
class WidthReport : public WebViewDelegate {
 public:
  void webViewDidFinishLoad(WebView& webView) override {
    std::printf("%s\n", webView
                            .evaluateScript("'laid out at ' + innerWidth + ' scroll-width ' +"
                                            " document.documentElement.scrollWidth")
                            .c_str());
    end(0);
  }
  void webViewDidFailLoad(WebView&, const Error& error) override {
    std::printf("failed %s %ld\n", error.domain().c_str(), error.code());
    end(1);
  }

  std::function<void(int)> done;

 private:
  void end(int status) {
    std::fflush(stdout);
    if (done) done(status);
  }
};

struct Scene {
  std::shared_ptr<Window> window;
  std::shared_ptr<WebView> webView;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <page file>\n", argv[0]);
    return 2;
  }
  const auto url =
      Url::parse("file://" + Url::percentEncode(std::filesystem::absolute(argv[1]).string(), "/"));
  if (!url || !HostWindow::initializeToolkit()) {
    std::fprintf(stderr, "no page URL or no display\n");
    return 2;
  }
  const auto report = std::make_shared<WidthReport>();
  int status = 1;
  HostWindow host("Page Width", PlatformProfile::phone(), [&](const auto& screen) {
    auto scene = std::make_shared<Scene>();
    scene->window = Window::make(screen);
    scene->webView = View::make<WebView>(screen->bounds());
    scene->webView->setDelegate(report);
    scene->window->addSubview(scene->webView);
    scene->window->makeKeyAndVisible();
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
