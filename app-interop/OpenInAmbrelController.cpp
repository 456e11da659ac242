/*
 * Hands web links to another app by rewriting them into that app's URL schemes, and reads a
 * preference shared through a named pasteboard. Opening first rejects links that are not http or
 * https, then tries the x-callback scheme and, if nothing handles that, the plain one. Reading the
 * preference walks nested JSON and falls back to 0 at each gap.
 */
#include "app-interop/OpenInAmbrelController.h"

#include "app-interop/VSHPasteboardManager.h"
#include "app-interop/VSHSharedPreferences.h"
#include "app-interop/XCallbackURL.h"
#include "platform/core/Bundle.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/Text.h"

std::shared_ptr<OpenInAmbrelController> OpenInAmbrelController::sharedInstance() {
  static platform::SharedInstance<OpenInAmbrelController> instance;
  return instance.get([] { return std::make_shared<OpenInAmbrelController>(); });
}

OpenInAmbrelController::OpenInAmbrelController(std::shared_ptr<platform::UrlLauncher> launcher,
                                               std::string pasteboardDirectory)
    : launcher_(std::move(launcher)), pasteboardDirectory_(std::move(pasteboardDirectory)) {}

std::shared_ptr<platform::UrlLauncher> OpenInAmbrelController::launcher() const {
  // Chosen on each call, so the shared launcher is looked up when needed and not stored.
  return launcher_ ? launcher_ : platform::UrlLauncher::shared();
}

bool OpenInAmbrelController::isAmbrelInstalled() const {
  return launcher()->canOpenUrl(kPlainScheme) || launcher()->canOpenUrl(kXCallbackScheme);
}

bool OpenInAmbrelController::openInAmbrel(const platform::Url& url,
                                          const std::optional<platform::Url>& callbackURL,
                                          bool createNewTab) {
  const auto launcher = this->launcher();
  // Lower-casing lets a link written with "HTTPS" pass the check and pick the right scheme below.
  const std::string scheme = platform::asciiLowercased(url.scheme());
  if (scheme != "http" && scheme != "https") return false;
  const std::string text = url.absoluteString();
  if (launcher->canOpenUrl(kXCallbackScheme)) {
    // A missing display name leaves x-source empty; the request is still sent.
    const std::string appName =
        platform::Bundle::main().infoString("CFBundleDisplayName").value_or("");
    // The link is encoded because its own "&" and "=" would otherwise be read as parameters of the
    // request.
    std::string request = std::string(kXCallbackScheme) +
                          "//x-callback-url/open/?x-source=" + urlEncode(appName) +
                          "&url=" + urlEncode(text);
    if (callbackURL) request += "&x-success=" + urlEncode(callbackURL->absoluteString());
    if (createNewTab) request += "&create-new-tab";
    // The launcher's answer is final here: a failed open does not go on to the plain scheme.
    return launcher->openUrl(request);
  }
  if (launcher->canOpenUrl(kPlainScheme)) {
    const std::string browserScheme = scheme == "http" ? kPlainScheme : kSecureScheme;
    return launcher->openUrl(browserScheme + text.substr(text.find(':') + 1));
  }
  return false;
}

std::optional<platform::Json> OpenInAmbrelController::pasteboardContent() const {
  // A new reader for each call, so nothing is cached in this object.
  VSHPasteboardManager reader(VSHSharedPreferences::kAmbrelPasteboardName, pasteboardDirectory_);
  return reader.pasteboardContent();
}

long OpenInAmbrelController::openInAmbrelPreference() const {
  const auto content = pasteboardContent();
  if (!content) return 0;
  // The value lies at "Data", then the version key, then the preference key; each level must be an
  // object before the next lookup.
  const auto data = content->find("Data");
  if (data == content->end() || !data->is_object()) return 0;
  const auto version = data->find(VSHSharedPreferences::kVersionKey);
  if (version == data->end() || !version->is_object()) return 0;
  const auto preference = version->find(VSHSharedPreferences::kOpenInAmbrelKey);
  // A value of another type, such as the string "1", counts as 0, the same as a missing one.
  return preference != version->end() && preference->is_number() ? preference->get<long>() : 0;
}
