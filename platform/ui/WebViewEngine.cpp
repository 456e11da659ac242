/*
 * Keeps the one factory that engines are made with, and falls back to an engine that does nothing.
 * Setting a factory affects only later make calls; engines already made stay as they are.
 */
#include "platform/ui/WebViewEngine.h"

#include "platform/core/Assert.h"

namespace platform {
namespace {

// The engine of a run without a host: no page ever arrives.
class InertWebViewEngine final : public WebViewEngine {
 public:
  // The client is dropped, so a load asks it nothing and reports neither finish nor failure.
  void setClient(std::weak_ptr<WebViewEngineClient> /*client*/) override {}
  void loadRequest(const UrlRequest& /*request*/) override {}
  void loadHtmlString(const std::string& /*html*/, const std::optional<Url>& /*baseUrl*/) override {
  }
  std::optional<UrlRequest> currentRequest() const override { return std::nullopt; }
  bool canGoBack() const override { return false; }
  bool canGoForward() const override { return false; }
  void goBack() override {}
  void goForward() override {}
  void reload() override {}
  void stopLoading() override {}
  bool isLoading() const override { return false; }
  std::string evaluateScript(const std::string& /*script*/) override { return {}; }
  void setScalesPageToFit(bool /*scales*/) override {}
  void setScrollEnabled(bool /*enabled*/) override {}
  Size contentSize() const override { return {}; }
  void setPlacement(const WebViewPlacement& /*placement*/) override {}
  void setCookies(const std::vector<HttpCookie>& /*cookies*/) override {}
};

WebViewEngine::Factory& factorySlot() {
  // Built on first use, so ready even during static initialization; it has no lock and relies on
  // its callers' main-thread asserts.
  static WebViewEngine::Factory factory;
  return factory;
}

}  // namespace

void WebViewEngine::setFactory(Factory factory) {
  PLATFORM_ASSERT_MAIN_THREAD();
  factorySlot() = std::move(factory);
}

std::shared_ptr<WebViewEngine> WebViewEngine::make() {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (const auto& factory = factorySlot()) {
    // An unset factory, or one that returns null, ends at the inert engine, so callers get no
    // null.
    if (auto engine = factory()) return engine;
  }
  return std::make_shared<InertWebViewEngine>();
}

}  // namespace platform
