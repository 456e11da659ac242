#include "platform/system/GioUrlLauncher.h"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

#include "platform/core/Url.h"

namespace platform {
namespace {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// The URL's scheme in lower case, when the text is an absolute URL.
std::optional<std::string> schemeOf(const std::string& url) {
  const auto parsed = Url::parse(url);
  if (!parsed || !parsed->isAbsolute()) return std::nullopt;
  std::string scheme = parsed->scheme();
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

}  // namespace

bool GioUrlLauncher::canOpenUrl(const std::string& url) {
  const auto scheme = schemeOf(url);
  if (!scheme) return false;
  const std::unique_ptr<GAppInfo, GObjectUnref> handler(
      g_app_info_get_default_for_uri_scheme(scheme->c_str()));
  return handler != nullptr;
}

bool GioUrlLauncher::openUrl(const std::string& url) {
  if (!canOpenUrl(url)) return false;
  GError* error = nullptr;
  const bool launched = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error);
  if (error) g_error_free(error);
  return launched;
}

}  // namespace platform
