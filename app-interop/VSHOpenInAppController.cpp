/*
 * Finds the apps that can take a link, offers them in a menu and hands the link over, or leads to
 * the store for a missing app. Creation ends in load, which builds the apps, the launcher and the
 * scheme table, and then in observeNotifications. Lookups and hand-overs with a completion expand
 * the link first and hold the controller weakly meanwhile. The scheme table is a derived copy,
 * rebuilt when the configuration or the user's preferences change. The menu's sheet, URL and apps
 * belong together: a button's index is its app's place in currentApps_.
 */
#include "app-interop/VSHOpenInAppController.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app-interop/VSHAppUserPreferences.h"
#include "app-interop/VSHPlatformOpenInAppPresenter.h"
#include "app-interop/VSHRoutanaKitKeychain.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Text.h"
#include "platform/system/PropertyList.h"

// Complete only in this file, so other code cannot make the tag that the constructor asks for and
// has to go through the create functions.
struct VSHOpenInAppController::Private {};

namespace {

using platform::Json;
using platform::Url;

Json arrayFromFile(const std::optional<std::filesystem::path>& file) {
  if (!file) return Json::array();
  std::ifstream stream(*file, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(stream),
                                        std::istreambuf_iterator<char>()};
  auto list = platform::PropertyList::read(bytes);
  // Content that is no property list, or whose top level is not an array, counts as an empty list.
  return list && list->is_array() ? *list : Json::array();
}

std::optional<std::filesystem::path> listResource(const std::string& name) {
  const auto& main = platform::Bundle::main();
  // A copy in the main bundle wins over the one in the resource bundle.
  if (auto path = main.pathForResource(name, "plist")) return path;
  return main.pathForResource(
      name, "plist", std::string(VSHOpenInAppController::kResourcesBundleName) + ".bundle");
}

// Every dot in regular-expression form, whether it was escaped already or not.
std::string escapedDots(const std::string& tld) {
  std::string escaped;
  for (std::size_t i = 0; i < tld.size(); ++i) {
    // Drops a backslash that stands before a dot, since the dot gets its own in the next round.
    // Both "co.uk" and "co\.uk" come out as "co\.uk".
    if (tld[i] == '\\' && i + 1 < tld.size() && tld[i + 1] == '.') continue;
    if (tld[i] == '.') escaped += '\\';
    escaped += tld[i];
  }
  return escaped;
}

}  // namespace

std::shared_ptr<VSHOpenInAppController> VSHOpenInAppController::create(
    std::shared_ptr<platform::UrlLauncher> sharedApplication) {
  return createWithAppsListFile(listResource(kAppsListName), listResource(kTLDListName),
                                std::move(sharedApplication));
}

std::shared_ptr<VSHOpenInAppController> VSHOpenInAppController::createWithAppsListFile(
    const std::optional<std::filesystem::path>& appsListFile,
    const std::optional<std::filesystem::path>& tldListFile,
    std::shared_ptr<platform::UrlLauncher> sharedApplication) {
  return createWithAppsList(arrayFromFile(appsListFile), arrayFromFile(tldListFile), {},
                            std::move(sharedApplication));
}

std::shared_ptr<VSHOpenInAppController> VSHOpenInAppController::createWithAppsList(
    const Json& appsList, const Json& tldList, std::weak_ptr<VSHFactoryDelegate> factoryDelegate,
    std::shared_ptr<platform::UrlLauncher> sharedApplication) {
  auto controller = std::make_shared<VSHOpenInAppController>(
      Private{},
      sharedApplication ? std::move(sharedApplication) : platform::UrlLauncher::shared());
  controller->load(appsList, tldList, std::move(factoryDelegate));
  // Has to wait until make_shared has returned: inside the constructor weak_from_this() would
  // still be empty and the handlers would never find the controller.
  controller->observeNotifications();
  return controller;
}

VSHOpenInAppController::VSHOpenInAppController(const Private&,
                                               std::shared_ptr<platform::UrlLauncher> application)
    : sharedApplication_(std::move(application)),
      presenter_(std::make_shared<VSHPlatformOpenInAppPresenter>()),
      xSourceApp_(platform::Bundle::main().infoString("CFBundleDisplayName")) {}

VSHOpenInAppController::~VSHOpenInAppController() = default;

void VSHOpenInAppController::load(const Json& appsList, const Json& tldList,
                                  std::weak_ptr<VSHFactoryDelegate> factoryDelegate) {
  std::vector<std::string> tlds;
  if (tldList.is_array()) {
    for (const Json& tld : tldList) {
      if (tld.is_string()) tlds.push_back(escapedDots(tld.get<std::string>()));
    }
  }
  // Web links may always pass the launcher; the apps add their own schemes below.
  std::set<std::string> allowedSchemes{"http", "https"};
  if (appsList.is_array()) {
    for (const Json& row : appsList) {
      if (!row.is_object()) continue;
      auto app = VSHApp::create(row, tlds, factoryDelegate, sharedApplication_);
      // A row that gives no app is skipped and the rest of the list still loads.
      if (!app) continue;
      const auto schemes = app->configuredSchemes();
      allowedSchemes.insert(schemes.begin(), schemes.end());
      // With several system apps in the list, the last one stays.
      if (app->isSystemApp()) systemApp_ = app;
      apps_.push_back(std::move(app));
    }
  }
  // Made after the loop because the filter needs the schemes of the whole list. The apps start
  // with the unfiltered launcher and are switched to this one right after.
  launcher_ = std::make_shared<VSHSchemeFilteredLauncher>(sharedApplication_, allowedSchemes);
  for (const auto& app : apps_) app->setSharedApplication(launcher_);
  updateSchemesMapping();
}

void VSHOpenInAppController::observeNotifications() {
  auto& center = platform::NotificationCenter::defaultCenter();
  const std::weak_ptr<VSHOpenInAppController> weak = weak_from_this();
  // The return to the foreground ends the life of a secured link's keychain entry.
  foregroundToken_ = center.addObserver(platform::kApplicationWillEnterForegroundNotification,
                                        [weak](const platform::Notification&) {
                                          if (const auto self = weak.lock())
                                            self->clearSecureURLEntry();
                                        });
  // A switch changed on the preferences screen takes effect on the next lookup through this
  // rebuild.
  preferencesToken_ =
      center.addObserver(kAppUserPreferencesNotification, [weak](const platform::Notification&) {
        if (const auto self = weak.lock()) self->updateSchemesMapping();
      });
}

// Rebuilds the table from scheme to apps. Starting from empty keeps repeated calls from listing an
// app twice, and walking apps_ in order keeps list order within a scheme.
void VSHOpenInAppController::updateSchemesMapping() {
  schemesMapping_.clear();
  for (const auto& app : apps_) {
    // An app gets in only when isHidden() is true, which is what configure sets for an enabled
    // app, and when the user has not switched it off.
    if (!app->isHidden() || !VSHAppUserPreferences::isAppEnabled(*app)) continue;
    for (const auto& scheme : app->supportedSchemes()) {
      schemesMapping_[scheme].push_back(app);
    }
  }
}

std::shared_ptr<VSHApp> VSHOpenInAppController::appWithName(const std::string& name) const {
  for (const auto& app : apps_) {
    // An app whose isHidden() is false is passed over, so its name gives null like an unknown one.
    if (app->isHidden() && app->name() == name) return app;
  }
  return nullptr;
}

// Without an expander, next runs before this method returns; callers must not count on a delay.
void VSHOpenInAppController::withExpandedURL(const Url& url, std::function<void(const Url&)> next) {
  if (!shortURLExpander_) {
    next(url);
    return;
  }
  shortURLExpander_->expandShortURL(url, std::move(next));
}

VSHOpenInAppController::Apps VSHOpenInAppController::knownAppsForExpandedURL(const Url& url) const {
  Apps known;
  if (const auto it = schemesMapping_.find(url.scheme()); it != schemesMapping_.end()) {
    for (const auto& app : it->second) {
      // The scheme alone is not enough: the app must also turn this very link into a plain or an
      // x-callback URL.
      if (app->appURLforURL(url) || app->appXCallbackURLforURL(url, {}, {}, {}, {}, {}, {})) {
        known.push_back(app);
      }
    }
  }
  // The system app is the last resort, offered only when no other app matched and the launcher can
  // open the link.
  if (known.empty() && systemApp_ && launcher_->canOpenUrl(url.absoluteString())) {
    known.push_back(systemApp_);
  }
  // Highest priority first; the stable sort keeps apps of equal priority in the order they were
  // found.
  std::stable_sort(known.begin(), known.end(),
                   [](const auto& a, const auto& b) { return a->priority() > b->priority(); });
  return known;
}

void VSHOpenInAppController::knownAppsForURL(const Url& url, AppsCompletion completion) {
  const std::weak_ptr<VSHOpenInAppController> weak = weak_from_this();
  withExpandedURL(url, [weak, completion](const Url& expanded) {
    const auto self = weak.lock();
    // The completion runs even when the controller is gone by then, with an empty list.
    completion(self ? self->knownAppsForExpandedURL(expanded) : Apps{});
  });
}

// Narrows the result of knownAppsForURL to the installed apps and keeps its order by priority.
void VSHOpenInAppController::availableAppsForURL(const Url& url, AppsCompletion completion) {
  knownAppsForURL(url, [completion](const Apps& known) {
    Apps installed;
    std::copy_if(known.begin(), known.end(), std::back_inserter(installed),
                 [](const auto& app) { return app->isInstalled(); });
    completion(installed);
  });
}

VSHOpenInAppController::Apps VSHOpenInAppController::filteredAppsWithBlock(
    const AppFilter& filter) const {
  Apps kept;
  bool stop = false;
  for (const auto& app : apps_) {
    if (!app->isHidden()) continue;
    if (filter(*app, stop)) kept.push_back(app);
    // Checked after the app has been judged, so the app on which the filter stops can still be
    // kept.
    if (stop) break;
  }
  return kept;
}

bool VSHOpenInAppController::isAppInstalled(const VSHApp& app) const {
  // An app that configure has turned off counts as not installed, even if a copy is on the device.
  return app.isHidden() && app.isInstalled();
}

bool VSHOpenInAppController::canOpenInAppStore(const VSHApp& app) const {
  return app.isHidden() && app.canOpenInAppStore();
}

std::optional<std::string> VSHOpenInAppController::hashedUserIdForURL(const Url& url) {
  return VSHApp::hashedUserIdForURL(url);
}

// Fills the output with the secure link first, so a caller who gets false still holds a usable
// value; only a successful lookup replaces it with the original.
bool VSHOpenInAppController::originalURL(Url* url, const Url& secureURL,
                                         const std::string& sourceApplication) {
  *url = secureURL;
  const auto entry = VSHRoutanaKitKeychain::currentSecureURLEntry();
  const auto original =
      VSHRoutanaKitKeychain::originalURLFromSecureURL(secureURL, sourceApplication, entry);
  if (!original) return false;
  *url = *original;
  return true;
}

bool VSHOpenInAppController::openApp(const VSHApp& app) {
  return openURL(app.appLaunchURL());
}

bool VSHOpenInAppController::openInAppStore(const VSHApp& app) {
  return app.isHidden() && app.openInAppStore();
}

// An absent URL fails here with an error filled in, so callers can pass on an optional result
// unchecked.
bool VSHOpenInAppController::openURL(const std::optional<Url>& url, platform::Error* error) {
  if (!url) {
    if (error) {
      *error = platform::Error::make(platform::UrlLauncher::kErrorDomain,
                                     platform::UrlLauncher::kNotAUrl, "This is not a link.");
    }
    return false;
  }
  // The launcher refuses the schemes the apps list does not name, saying so.
  if (const auto delegate = delegate_.lock();
      delegate && launcher_->isAllowed(url->absoluteString())) {
    // An answer from the delegate is final, even false; only no answer at all leads on to the
    // launcher.
    if (const auto opened = delegate->openURL(*url)) return *opened;
  }
  return launcher_->openUrl(url->absoluteString(), error);
}

// The original link decides whether to secure, but the target made from it is what gets wrapped.
bool VSHOpenInAppController::openTarget(const Url& link, Url target, const VSHApp& app,
                                        bool forXCallback) {
  if (!disableSecureURLs_ && app.shouldSecureURL(link, forXCallback)) {
    const auto secure = VSHRoutanaKitKeychain::secureURLFromURL(target);
    // If the secure form cannot be made, the hand-over fails rather than opening the plain target.
    if (!secure) return false;
    target = *secure;
    // Tells clearSecureURLEntry that there is an entry to remove. It is set before the opening, so
    // an entry is also cleared when the opening fails.
    isSecureURLActive_ = true;
  }
  return openURL(target);
}

// Prefers the app's plain URL and turns to an x-callback URL without return links when there is
// none. Gives false when the app offers neither.
bool VSHOpenInAppController::openExpandedURL(const Url& url, const VSHApp& app,
                                             const std::optional<std::string>& hashedUserId) {
  auto target = app.appURLforURL(url, hashedUserId);
  if (!target) {
    VSHQueryParameters parameters;
    // Only the x-callback form needs the user id as a parameter; appURLforURL received it as an
    // argument.
    if (hashedUserId && app.isAuthUserEnabled()) parameters["huid"] = *hashedUserId;
    target = app.appXCallbackURLforURL(url, {}, {}, {}, {}, {}, parameters);
  }
  return target && openTarget(url, *target, app, false);
}

bool VSHOpenInAppController::openExpandedURLWithXCallback(
    const Url& url, const VSHApp& app, const std::optional<Url>& successURL,
    const std::optional<Url>& errorURL, const std::optional<Url>& cancelURL,
    const std::optional<Url>& sourceIconURL, const VSHQueryParameters& actionParameters,
    const std::optional<std::string>& hashedUserId) {
  VSHQueryParameters parameters = actionParameters;
  // Written into a copy of the caller's parameters, where it replaces a "huid" that was already
  // there.
  if (hashedUserId && app.isAuthUserEnabled()) parameters["huid"] = *hashedUserId;
  const auto target = app.appXCallbackURLforURL(url, xSourceApp_, sourceIconURL, successURL,
                                                errorURL, cancelURL, parameters);
  return target && openTarget(url, *target, app, true);
}

void VSHOpenInAppController::openURL(const Url& url, const std::shared_ptr<VSHApp>& app,
                                     const std::optional<std::string>& hashedUserId,
                                     OpenCompletion completion) {
  // A null app and one turned off by configure fail at once, before the link is expanded.
  if (!app || !app->isHidden()) {
    completion(false);
    return;
  }
  const std::weak_ptr<VSHOpenInAppController> weak = weak_from_this();
  withExpandedURL(url, [weak, app, hashedUserId, completion](const Url& expanded) {
    const auto self = weak.lock();
    completion(self && self->openExpandedURL(expanded, *app, hashedUserId));
  });
}

void VSHOpenInAppController::openURL(
    const Url& url, const std::shared_ptr<VSHApp>& app, const std::optional<Url>& successURL,
    const std::optional<Url>& errorURL, const std::optional<Url>& cancelURL,
    const std::optional<Url>& sourceIconURL, const VSHQueryParameters& actionParameters,
    const std::optional<std::string>& hashedUserId, OpenCompletion completion) {
  if (!app || !app->isHidden()) {
    completion(false);
    return;
  }
  const std::weak_ptr<VSHOpenInAppController> weak = weak_from_this();
  // Copies the arguments, because the expander may call back after the caller's references have
  // ended.
  withExpandedURL(url, [=](const Url& expanded) {
    const auto self = weak.lock();
    completion(self &&
               self->openExpandedURLWithXCallback(expanded, *app, successURL, errorURL, cancelURL,
                                                  sourceIconURL, actionParameters, hashedUserId));
  });
}

void VSHOpenInAppController::openURLWithXCallbackURLInApp(
    const Url& url, const std::shared_ptr<VSHApp>& app,
    const std::optional<std::string>& hashedUserId, OpenCompletion completion) {
  // Fails without a return link set through setXSuccessURL; openCurrentURL avoids this case by
  // checking the same flag.
  if (!useXCallbackURL_) {
    completion(false);
    return;
  }
  openURL(url, app, xSuccessURL_, xErrorURL_, xCancelURL_, xSourceIconURL_, xActionParameters_,
          hashedUserId, std::move(completion));
}

// Copies the configuration's answer for each app into its hidden flag, where true means the app
// takes part, and then rebuilds the scheme table, which depends on that flag.
void VSHOpenInAppController::configure(const VSHOpenInAppControllerConfig& config) {
  for (const auto& app : apps_) {
    const bool enabled = config.isVSHAppEnabled(*app);
    app->setHidden(enabled);
    // An enabled system app takes the place only when it is empty, so one chosen earlier is not
    // pushed out by another.
    if (enabled && !systemApp_ && app->isSystemApp()) systemApp_ = app;
    if (!enabled && systemApp_ == app) systemApp_.reset();
  }
  updateSchemesMapping();
}

void VSHOpenInAppController::setXSuccessURL(std::optional<Url> successURL,
                                            std::optional<Url> errorURL,
                                            std::optional<Url> cancelURL,
                                            std::optional<Url> sourceIconURL) {
  // Any one of the three return links turns x-callback on; a source icon alone does not. Each call
  // replaces all four values, so a link left out is cleared.
  useXCallbackURL_ = successURL || errorURL || cancelURL;
  xSuccessURL_ = std::move(successURL);
  xErrorURL_ = std::move(errorURL);
  xCancelURL_ = std::move(cancelURL);
  xSourceIconURL_ = std::move(sourceIconURL);
}

void VSHOpenInAppController::addXCallbackActionParameter(const std::string& key,
                                                         const std::optional<std::string>& value) {
  // A missing and an empty value are stored alike: the key stays in the map without a value.
  xActionParameters_[key] = value && !value->empty() ? value : std::nullopt;
}

std::string VSHOpenInAppController::localizedString(const std::string& key,
                                                    const std::string& defaultValue) const {
  const auto& main = platform::Bundle::main();
  const auto resources = main.libraryBundle(kResourcesBundleName);
  return (resources ? *resources : main).localizedString(key, defaultValue, kStringTable);
}

void VSHOpenInAppController::presentOpenInMenuForURL(
    const Url& url, const std::optional<std::set<std::string>>& tags, const VSHMenuAnchor& anchor) {
  // A sheet still held is shown again as it is, and the new link and tags are not used.
  if (actionSheet_) {
    actionSheet_->show(anchor);
    return;
  }
  const std::weak_ptr<VSHOpenInAppController> weak = weak_from_this();
  auto prepareAndShow = [weak, url, tags, anchor](const Apps& apps) {
    const auto self = weak.lock();
    if (!self) return;
    // Asked again because another request may have made a sheet while this link was being
    // expanded.
    if (!self->actionSheet_) self->prepareMenu(url, tags, apps);
    self->showPreparedMenu(anchor);
  };
  // With downloads allowed, missing apps stay in the list so that the menu can offer them from the
  // store.
  if (allowsAppsDownload_) {
    knownAppsForURL(url, prepareAndShow);
  } else {
    availableAppsForURL(url, prepareAndShow);
  }
}

void VSHOpenInAppController::prepareMenu(const Url& url,
                                         const std::optional<std::set<std::string>>& tags,
                                         const Apps& apps) {
  if (!presenter_) return;
  actionSheet_ = presenter_->actionSheetWithTitle(url.absoluteString(), weak_from_this());
  if (!actionSheet_) return;
  currentURL_ = url;
  currentApps_.clear();
  const std::string openFormat = localizedString("ROUTANA_KIT_OPEN_IN_STRING_FORMAT", "Open in %@");
  const std::string downloadFormat =
      localizedString("ROUTANA_KIT_DOWNLOAD_STRING_FORMAT", "Download %@");
  for (const auto& app : apps) {
    // No tag set means no filter; otherwise one shared tag is enough.
    if (tags && !app->hasAnyOfTags(*tags)) continue;
    if (app->isInstalled()) {
      actionSheet_->addButtonWithTitle(platform::format(openFormat, app->localizedName()));
    } else if (app->canOpenInAppStore()) {
      actionSheet_->addButtonWithTitle(platform::format(downloadFormat, app->localizedName()));
    } else {
      continue;
    }
    // Reached only by an app that got a button, which keeps button indexes and places in this list
    // equal.
    currentApps_.push_back(app);
  }
  actionSheet_->addButtonWithTitle(localizedString("ROUTANA_KIT_CANCEL_BUTTON", "Cancel"));
  // Cancel comes after the apps: with two apps they have the indexes 0 and 1, and cancel has 2.
  actionSheet_->setCancelButtonIndex(static_cast<int>(currentApps_.size()));
}

void VSHOpenInAppController::showPreparedMenu(const VSHMenuAnchor& anchor) {
  if (!actionSheet_) return;
  // The shortcut past the menu needs a single installed app; a lone download offer is still shown,
  // so the store does not open unasked.
  if (!showsMenuForSingleApp_ && currentApps_.size() == 1 && currentApps_.front()->isInstalled()) {
    // Copied first, because dropMenu clears both members.
    const Url url = *currentURL_;
    const auto app = currentApps_.front();
    dropMenu();
    openCurrentURL(url, app);
    return;
  }
  actionSheet_->show(anchor);
}

void VSHOpenInAppController::dropMenu() {
  actionSheet_.reset();
  currentURL_.reset();
  currentApps_.clear();
}

void VSHOpenInAppController::actionSheetClickedButtonAtIndex(VSHActionSheet& /*actionSheet*/,
                                                             int buttonIndex) {
  std::optional<std::pair<Url, std::shared_ptr<VSHApp>>> choice;
  // The cancel button's index equals the number of apps, so it falls outside this range and opens
  // nothing, as does a negative index.
  if (buttonIndex >= 0 && static_cast<std::size_t>(buttonIndex) < currentApps_.size() &&
      currentURL_) {
    choice.emplace(*currentURL_, currentApps_[buttonIndex]);
  }
  // The menu is gone before the link opens; choice holds its own copies and survives this.
  dropMenu();
  if (choice) openCurrentURL(choice->first, choice->second);
}

void VSHOpenInAppController::actionSheetCancel(VSHActionSheet& /*actionSheet*/) {
  currentURL_.reset();
  currentApps_.clear();
}

void VSHOpenInAppController::dismissMenuAnimated(bool animated) {
  if (!actionSheet_) return;
  // Moved out first, so the controller no longer holds a sheet while it is being dismissed.
  // currentApps_ is still filled and its size gives the cancel button's index.
  const auto sheet = std::move(actionSheet_);
  sheet->dismissWithClickedButtonIndex(static_cast<int>(currentApps_.size()), animated);
}

// Carries out a choice from the menu: the store for a missing app, otherwise x-callback when it is
// set up, with the plain hand-over as the second try.
void VSHOpenInAppController::openCurrentURL(const Url& url, const std::shared_ptr<VSHApp>& app) {
  const std::weak_ptr<VSHOpenInAppController> weak = weak_from_this();
  const auto reportUnlessOpened = [weak, url](bool opened) {
    if (const auto self = weak.lock(); self && !opened) self->reportErrorOpeningURL(url);
  };
  if (!app->isInstalled()) {
    reportUnlessOpened(openInAppStore(*app));
    return;
  }
  // Shared by both paths below. It reports a failure itself, so the user hears of one only after
  // the last try.
  const auto plainHandOver = [weak, url, app, reportUnlessOpened] {
    const auto self = weak.lock();
    if (!self) return;
    self->openURL(url, app, self->hashedUserId_, reportUnlessOpened);
  };
  if (!useXCallbackURL_) {
    plainHandOver();
    return;
  }
  openURLWithXCallbackURLInApp(url, app, hashedUserId_, [plainHandOver](bool opened) {
    // A failed x-callback try stays silent, since the plain hand-over may still succeed.
    if (!opened) plainHandOver();
  });
}

void VSHOpenInAppController::reportErrorOpeningURL(const Url& url) {
  // A delegate that answers true has dealt with the error, and no alert follows.
  if (const auto delegate = delegate_.lock(); delegate && delegate->notifyErrorOpeningURL(url)) {
    return;
  }
  if (!presenter_) return;
  presenter_->showAlert(
      localizedString("ROUTANA_KIT_ERROR_TITLE", "Error"),
      platform::format(
          localizedString("ROUTANA_KIT_UNABLE_TO_OPEN_URL_STRING_FORMAT", "Unable to open URL: %@"),
          url.absoluteString()),
      localizedString("ROUTANA_KIT_OK_BUTTON_TITLE", "OK"));
}

void VSHOpenInAppController::clearSecureURLEntry() {
  // Leaves the keychain alone unless a link was secured since the last clearing.
  if (!isSecureURLActive_) return;
  VSHRoutanaKitKeychain::clearSecureURLEntryForSourceApplication(
      platform::Bundle::main().bundleIdentifier().value_or(""));
  isSecureURLActive_ = false;
}
