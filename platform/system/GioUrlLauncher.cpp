/*
 * Finds the desktop's default program for a URL's scheme through GIO and starts it with that URL.
 * Both canOpenUrl and launch take the scheme from schemeOf and look the handler up again, so a
 * change of default takes effect at the next call. A failed launch tells apart a text without a
 * scheme, a scheme without a program and a program that did not start.
 */
#include "platform/system/GioUrlLauncher.h"

#include <gio/gio.h>

#include <memory>
#include <optional>

namespace platform {
namespace {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

using AppInfo = std::unique_ptr<GAppInfo, GObjectUnref>;

// The desktop's default program for links of the scheme; null when there is none.
AppInfo defaultHandler(const std::string& scheme) {
  return AppInfo(g_app_info_get_default_for_uri_scheme(scheme.c_str()));
}

// A launch context that gives the started program the user's values of what this program set.
std::unique_ptr<GAppLaunchContext, GObjectUnref> userLaunchContext(
    const UserEnvironment& environment) {
  std::unique_ptr<GAppLaunchContext, GObjectUnref> context(g_app_launch_context_new());
  for (const auto& [name, value] : environment.userValues()) {
    // A variable without a value was not set for the user, so it is removed, not passed on empty.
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
  return scheme && defaultHandler(*scheme);
}

std::optional<Error> GioUrlLauncher::launch(const std::string& url) {
  const auto scheme = schemeOf(url);
  if (!scheme) return Error::make(kErrorDomain, kNotAUrl, "This is not a link.");
  const auto handler = defaultHandler(*scheme);
  if (!handler)
    return Error::make(kErrorDomain, kNoProgram, "No program opens " + *scheme + " links.");
  const auto context = userLaunchContext(environment_);
  // A list of one node on the stack, which must not be freed with g_list_free; the cast is needed
  // because GList holds non-const pointers.
  GList uris{const_cast<char*>(url.c_str()), nullptr, nullptr};
  GError* error = nullptr;
  if (g_app_info_launch_uris(handler.get(), &uris, context.get(), &error)) return std::nullopt;
  std::string reason =
      error ? error->message : "The program for " + *scheme + " links did not start.";
  if (error) g_error_free(error);
  return Error::make(kErrorDomain, kNotStarted, std::move(reason));
}

}  // namespace platform
