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

// A launch context that gives the started program the user's values of what this program set.
std::unique_ptr<GAppLaunchContext, GObjectUnref> userLaunchContext(
    const UserEnvironment& environment) {
  std::unique_ptr<GAppLaunchContext, GObjectUnref> context(g_app_launch_context_new());
  for (const auto& [name, value] : environment.userValues()) {
    if (value)
      g_app_launch_context_setenv(context.get(), name.c_str(), value->c_str());
    else
      g_app_launch_context_unsetenv(context.get(), name.c_str());
  }
  return context;
}

}  // namespace

GioUrlLauncher::GioUrlLauncher(const UserEnvironment& environment) : environment_(environment) {}

bool GioUrlLauncher::canOpenUrl(const std::string& url) {
  const auto scheme = schemeOf(url);
  if (!scheme) return false;
  const std::unique_ptr<GAppInfo, GObjectUnref> handler(
      g_app_info_get_default_for_uri_scheme(scheme->c_str()));
  return handler != nullptr;
}

std::optional<Error> GioUrlLauncher::launch(const std::string& url) {
  const auto scheme = schemeOf(url);
  if (!scheme) return Error::make(kErrorDomain, kNotAUrl, "This is not a link.");
  if (!canOpenUrl(url))
    return Error::make(kErrorDomain, kNoProgram, "No program opens " + *scheme + " links.");
  const auto context = userLaunchContext(environment_);
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), context.get(), &error)) return std::nullopt;
  std::string reason =
      error ? error->message : "The program for " + *scheme + " links did not start.";
  if (error) g_error_free(error);
  return Error::make(kErrorDomain, kNotStarted, std::move(reason));
}

}  // namespace platform
