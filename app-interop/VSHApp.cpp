/*
 * Converts a web or mail link into a URL that one particular app accepts, and tells whether that
 * app is present and can take the link. create() fills the app from a parsed row, puts the default
 * rule set behind the listed versions, and picks the active set by asking the launcher which
 * schemes open. Conversion looks up the active rules by the link's scheme and tries them in order
 * until one yields a URL. The App Store host is shared by all apps and guarded by a mutex; an
 * app's own fields have no lock.
 */
#include "app-interop/VSHApp.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "app-interop/VSHAppPlistParser.h"
#include "app-interop/VSHMailtoParser.h"
#include "platform/core/Bundle.h"
#include "platform/core/RegularExpression.h"
#include "platform/core/Text.h"
#include "platform/gfx/GraphicsContextStack.h"

// Defined only here, so other files cannot build the argument of the public constructor and have
// to go through create(), while std::make_shared can still call it.
struct VSHApp::Private {};

namespace {

using platform::Url;

// The parts of a URL that rule patterns may name.
struct UrlParts {
  std::optional<std::string> scheme;
  std::optional<std::string> host;
  std::optional<std::string> port;
  std::optional<std::string> path;
  std::optional<std::string> query;
  VSHQueryParameters parameters;
};

// Mail links go through the mail parser. When it returns null, every part stays unset and each
// "%name%" piece then inserts nothing.
UrlParts partsOf(const Url& url) {
  UrlParts parts;
  if (platform::asciiLowercased(url.scheme()) == "mailto") {
    if (const auto mail = VSHMailtoParser::parserWithMailtoURL(url.absoluteString())) {
      parts.scheme = mail->scheme();
      parts.host = mail->host();
      parts.query = mail->query();
      parts.parameters = mail->parameters();
    }
    return parts;
  }
  parts.scheme = url.scheme();
  // The host is set only when the URL has an authority, so a link without one has no host rather
  // than an empty one.
  if (url.hasAuthority()) parts.host = url.host();
  if (url.port()) parts.port = std::to_string(*url.port());
  if (!url.path().empty()) parts.path = url.path();
  parts.query = url.query();
  if (url.query()) parts.parameters = vsh_parseQueryPieces(*url.query());
  return parts;
}

// For a query parameter the lookup key is what follows the first "param_", so "param_q" reads the
// parameter "q". An unknown name gives nullopt, which inserts nothing.
std::optional<std::string> partNamed(const std::string& name, const UrlParts& parts) {
  if (name == "scheme") return parts.scheme;
  if (name == "host") return parts.host;
  if (name == "port") return parts.port;
  if (name == "path") return parts.path;
  if (name == "query") return parts.query;
  const std::size_t param = name.find("param_");
  if (param == std::string::npos) return std::nullopt;
  const auto it = parts.parameters.find(name.substr(param + 6));
  // A parameter written without "=" inserts nothing, as an absent one.
  return it == parts.parameters.end() ? std::nullopt : it->second;
}

// "%name%" pieces of the pattern replaced by the URL's parts. Inserted into a replacement
// template, the parts are escaped so that text from the link is never read as "$n".
std::string applyPatternsSubstitutions(const std::string& pattern, const UrlParts& parts,
                                       bool forTemplate) {
  // Splitting at "%" makes pieces alternate between literal text and names, starting with text.
  // "a%host%b" gives text "a", name "host", text "b". "%%" holds an empty name and inserts
  // nothing, so it does not stand for a percent sign.
  std::string result;
  std::size_t start = 0;
  for (bool isName = false;; isName = !isName) {
    const std::size_t end = pattern.find('%', start);
    const std::string piece = pattern.substr(start, end == std::string::npos ? end : end - start);
    if (!isName) {
      result += piece;
    } else if (const auto value = partNamed(piece, parts)) {
      result += forTemplate ? platform::RegularExpression::escapedTemplate(*value) : *value;
    }
    if (end == std::string::npos) return result;
    start = end + 1;
  }
}

// A rule without a compiled expression matches no text, so after a true result regexp() can be
// dereferenced.
bool ruleMatches(const VSHURLSchemeMapping& rule, const std::string& text) {
  return rule.regexp() && rule.regexp()->numberOfMatchesInString(text) > 0;
}

// The link rewritten by the rule's source and destination patterns.
std::string rewrittenByPatterns(const VSHURLSchemeMapping& rule, const Url& url) {
  // Both destPattern() and regexp() are dereferenced unchecked: callers must first have seen
  // ruleMatches() succeed and a destination pattern present.
  std::string replacement = *rule.destPattern();
  if (replacement.find('%') != std::string::npos) {
    replacement = applyPatternsSubstitutions(replacement, partsOf(url), true);
  }
  return rule.regexp()->stringByReplacingMatchesInString(url.absoluteString(), replacement);
}

// The scheme a rule leads to: its destination scheme, else the scheme of its destination pattern.
std::optional<std::string> destinationSchemeOf(const VSHURLSchemeMapping& rule) {
  if (rule.destScheme()) return rule.destScheme();
  if (!rule.destPattern()) return std::nullopt;
  const std::size_t colon = rule.destPattern()->find(':');
  if (colon == std::string::npos) return std::nullopt;
  return rule.destPattern()->substr(0, colon);
}

// A function-local static is built on first use and its initialization is thread-safe, so the lock
// works even during the start-up of other static objects.
std::mutex& storeHostMutex() {
  static std::mutex mutex;
  return mutex;
}

// Read or write the returned reference only while holding storeHostMutex().
std::string& storeHost() {
  static std::string host;
  return host;
}

std::string yesNo(bool value) {
  return value ? "YES" : "NO";
}

}  // namespace

VSHApp::VSHApp(const Private&) {}

std::shared_ptr<VSHApp> VSHApp::create(const platform::Json& row, std::vector<std::string> tldList,
                                       std::weak_ptr<VSHFactoryDelegate> factory,
                                       std::weak_ptr<platform::UrlLauncher> application) {
  // Cut to a whole number because the icon file names the parser compares it with carry an integer
  // scale.
  const int scale = static_cast<int>(platform::GraphicsContextStack::mainScreenScale());
  const VSHAppPlistParser parser(row, std::move(tldList), std::move(factory), scale);
  auto name = parser.parseName();
  // The name is the one required field; the other fields fall back to defaults when the row lacks
  // them.
  if (!name) return nullptr;
  auto app = std::make_shared<VSHApp>(Private{});
  app->name_ = std::move(*name);
  app->localizedNames_ = parser.parseLocalizedNames();
  app->priority_ = parser.parsePriority();
  app->systemApp_ = parser.parseSystemApp();
  app->storeId_ = parser.parseStoreId();
  app->tags_ = parser.parseTags();
  app->additionalData_ = parser.parseAdditionalData();
  app->authUserEnabled_ = parser.parseAuthUserEnabled();
  app->veltraOwnedApp_ = parser.parseVeltraOwnedApp();
  app->appIconURLs_ = parser.parseAppIcons();
  app->mappingAllVersions_ = parser.parseMappingVersions();
  // The default set must go in last: chooseActiveVersion() takes the last element as the default,
  // and this push also guarantees that the list is not empty.
  app->mappingAllVersions_.push_back(parser.parseSchemesMapping());
  // Must be read before the move in the next statement, which leaves the parameter empty and thus
  // expired.
  app->hasApplication_ = !application.expired();
  app->application_ = std::move(application);
  // Needs both the rule sets and the launcher in place, as it asks the launcher about the schemes
  // in those sets.
  app->chooseActiveVersion();
  return app;
}

void VSHApp::setAppStoreHost(std::string host) {
  std::lock_guard lock(storeHostMutex());
  storeHost() = std::move(host);
}

std::string VSHApp::appStoreHost() {
  std::lock_guard lock(storeHostMutex());
  // Returns a copy made under the lock, so a later setAppStoreHost() does not affect the caller's
  // text.
  return storeHost();
}

void VSHApp::setSharedApplication(std::weak_ptr<platform::UrlLauncher> application) {
  hasApplication_ = !application.expired();
  application_ = std::move(application);
  chooseActiveVersion();
}

// A launcher that was given but has since been destroyed is replaced by the shared one. The active
// version is not chosen again at that moment, only in create() and setSharedApplication().
std::shared_ptr<platform::UrlLauncher> VSHApp::application() const {
  if (hasApplication_) {
    if (auto given = application_.lock()) return given;
  }
  return platform::UrlLauncher::shared();
}

bool VSHApp::canOpenScheme(const std::string& scheme) const {
  return application()->canOpenUrl(scheme + ":");
}

// The reference points into mappingAllVersions_. After setSharedApplication() it may still show
// the previously active set, so fetch it again.
const std::map<std::string, std::vector<VSHURLSchemeMapping>>& VSHApp::activeSchemesMapping()
    const {
  return mappingAllVersions_[activeVersion_].schemeMapping;
}

// Only destination schemes count here; a set whose rules have just x-callback schemes is not seen
// as openable.
bool VSHApp::canOpenMapping(const VSHMappingObject& mapping) const {
  for (const auto& [source, rules] : mapping.schemeMapping) {
    for (const auto& rule : rules) {
      const auto scheme = destinationSchemeOf(rule);
      if (scheme && canOpenScheme(*scheme)) return true;
    }
  }
  return false;
}

// The first listed version whose sentinel scheme opens wins. Failing that, the default set is used
// if one of its destination schemes opens or no version is flagged as the store's; otherwise the
// store version is used. With two versions, the second flagged, and no sentinel opening, the
// result is index 2 if the default set opens, else index 1.
void VSHApp::chooseActiveVersion() {
  const std::size_t defaults = mappingAllVersions_.size() - 1;
  std::optional<std::size_t> storeVersion;
  for (std::size_t i = 0; i < defaults; ++i) {
    const auto& version = mappingAllVersions_[i];
    if (version.sentinelScheme && canOpenScheme(*version.sentinelScheme)) {
      activeVersion_ = i;
      return;
    }
    // Overwritten on each hit, so with several flagged versions the last one counts.
    if (version.isInStoreVersion) storeVersion = i;
  }
  activeVersion_ =
      (canOpenMapping(mappingAllVersions_[defaults]) || !storeVersion) ? defaults : *storeVersion;
}

std::string VSHApp::localizedNameForLanguage(const std::string& language) const {
  const auto it = localizedNames_.find(language);
  // An empty translation is treated like a missing one and gives the plain name.
  return it != localizedNames_.end() && !it->second.empty() ? it->second : name_;
}

std::string VSHApp::localizedName() const {
  const auto languages = platform::Bundle::main().preferredLocalizations();
  return languages.empty() ? name_ : localizedNameForLanguage(languages.front());
}

// The x-callback scheme is used only for a rule with no destination scheme. Rules come in the
// sorted order of their source schemes, then in list order, and duplicates stay in.
std::vector<std::string> VSHApp::enumeratedSchemes() const {
  std::vector<std::string> schemes;
  for (const auto& [source, rules] : activeSchemesMapping()) {
    for (const auto& rule : rules) {
      if (auto scheme = destinationSchemeOf(rule)) {
        schemes.push_back(*scheme);
      } else if (rule.xCallbackScheme()) {
        schemes.push_back(*rule.xCallbackScheme());
      }
    }
  }
  return schemes;
}

std::optional<Url> VSHApp::appLaunchURL() const {
  for (const auto& scheme : enumeratedSchemes()) {
    // The first scheme that opens decides, even if its text fails to parse as a URL; later ones
    // are not tried then.
    if (canOpenScheme(scheme)) return Url::parse(scheme + ":");
  }
  return std::nullopt;
}

bool VSHApp::isInstalled() const {
  // System apps count as installed without asking the launcher. Any other app needs at least one
  // scheme that opens, so one without schemes is not installed.
  if (systemApp_) return true;
  const auto schemes = enumeratedSchemes();
  return std::any_of(schemes.begin(), schemes.end(),
                     [this](const std::string& scheme) { return canOpenScheme(scheme); });
}

std::set<std::string> VSHApp::registeredSchemes() const {
  std::set<std::string> schemes;
  for (const auto& [source, rules] : activeSchemesMapping()) {
    for (const auto& rule : rules) {
      if (auto scheme = destinationSchemeOf(rule)) schemes.insert(*scheme);
    }
  }
  return schemes;
}

std::set<std::string> VSHApp::supportedSchemes() const {
  auto schemes = registeredSchemes();
  for (const auto& [source, rules] : activeSchemesMapping()) schemes.insert(source);
  return schemes;
}

// Unlike registeredSchemes(), this covers the inactive versions, the sentinels and the x-callback
// schemes, all in lower case. Source schemes need no conversion because the parser has already
// lowercased them.
std::set<std::string> VSHApp::configuredSchemes() const {
  std::set<std::string> schemes;
  for (const auto& version : mappingAllVersions_) {
    if (version.sentinelScheme) schemes.insert(platform::asciiLowercased(*version.sentinelScheme));
    for (const auto& [source, rules] : version.schemeMapping) {
      schemes.insert(source);
      for (const auto& rule : rules) {
        if (auto scheme = destinationSchemeOf(rule))
          schemes.insert(platform::asciiLowercased(*scheme));
        if (rule.xCallbackScheme())
          schemes.insert(platform::asciiLowercased(*rule.xCallbackScheme()));
      }
    }
  }
  if (canOpenInAppStore()) schemes.insert(kAppStoreScheme);
  return schemes;
}

// An absent scheme and an empty rule list both give null, so callers need one test. The pointer
// refers into the active set.
const std::vector<VSHURLSchemeMapping>* VSHApp::rulesFor(const std::string& scheme) const {
  const auto& mapping = activeSchemesMapping();
  const auto it = mapping.find(scheme);
  return it == mapping.end() || it->second.empty() ? nullptr : &it->second;
}

std::optional<Url> VSHApp::withHashedUserId(const std::string& text,
                                            const std::optional<std::string>& id) const {
  return Url::parse(authUserEnabled_ ? URLStringWithHashedUserId(id, text) : text);
}

std::optional<Url> VSHApp::appURLforURL(const Url& url,
                                        const std::optional<std::string>& hashedUserId) const {
  const std::string scheme = platform::asciiLowercased(url.scheme());
  const std::string text = url.absoluteString();
  const auto* rules = rulesFor(scheme);
  if (!rules) {
    // A link that already uses one of the app's own destination schemes needs no rule and passes
    // through, with the id added if allowed. Otherwise only a system app takes the link,
    // unchanged.
    if (registeredSchemes().count(scheme)) return withHashedUserId(text, hashedUserId);
    return systemApp_ ? std::optional(url) : std::nullopt;
  }
  for (const auto& rule : *rules) {
    if (rule.sourcePattern()) {
      if (!ruleMatches(rule, text)) continue;
      // If the rewritten text does not parse, the same rule may still succeed through its
      // destination scheme below. A rule without a source pattern skips this step and its
      // destination pattern is not used.
      if (rule.destPattern()) {
        if (auto result = withHashedUserId(rewrittenByPatterns(rule, url), hashedUserId)) {
          return result;
        }
      }
    }
    if (!rule.destScheme()) continue;
    // The scheme is cut off by length below, so the text must really begin with it, in whatever
    // letter case.
    if (text.size() < scheme.size() ||
        !platform::equalsIgnoringAsciiCase(text.substr(0, scheme.size()), scheme)) {
      continue;
    }
    const std::string target =
        rule.destURLParameter()
            ? *rule.destScheme() + "://?" + *rule.destURLParameter() + "=" + urlEncode(text)
            : *rule.destScheme() + text.substr(scheme.size());
    if (auto result = withHashedUserId(target, hashedUserId)) return result;
  }
  return std::nullopt;
}

std::optional<Url> VSHApp::appXCallbackURLforURL(
    const Url& url, const std::optional<std::string>& sourceApp,
    const std::optional<Url>& sourceIconURL, const std::optional<Url>& successURL,
    const std::optional<Url>& errorURL, const std::optional<Url>& cancelURL,
    const VSHQueryParameters& actionParameters,
    const std::optional<std::string>& hashedUserId) const {
  const auto* rules = rulesFor(platform::asciiLowercased(url.scheme()));
  if (!rules) return std::nullopt;
  for (const auto& rule : *rules) {
    if (!rule.xCallbackScheme()) continue;
    // Starts as the link itself; a matching pattern rule may replace it, and both the link
    // parameter and the substitutions below use the replaced one.
    std::optional<Url> working = url;
    if (rule.sourcePattern()) {
      if (!ruleMatches(rule, url.absoluteString())) continue;
      if (rule.destPattern()) working = Url::parse(rewrittenByPatterns(rule, url));
      if (!working) continue;
    }
    // Later writes win under the same key: the caller's parameters come first, then the link, then
    // the user id, then the rule's own parameters.
    VSHQueryParameters parameters = actionParameters;
    if (rule.xCallbackParamName() && !rule.xCallbackParamName()->empty()) {
      parameters[*rule.xCallbackParamName()] = urlEncode(working->absoluteString());
    }
    if (hashedUserId && authUserEnabled_) parameters["huid"] = *hashedUserId;
    if (!rule.xCallbackActionParameters().empty()) {
      const UrlParts parts = partsOf(*working);
      for (const auto& [key, value] : rule.xCallbackActionParameters()) {
        // No template escaping here, because the text goes straight into a parameter and is not
        // used as a regular expression replacement.
        parameters[key] = applyPatternsSubstitutions(value, parts, false);
      }
    }
    if (auto result = XCallbackURLWithScheme(rule.xCallbackScheme(), rule.xCallbackAction(),
                                             sourceApp, sourceIconURL, successURL, errorURL,
                                             cancelURL, parameters, false)) {
      return result;
    }
  }
  return std::nullopt;
}

bool VSHApp::hasAnyOfTags(const std::set<std::string>& tags) const {
  return std::any_of(tags.begin(), tags.end(),
                     [this](const std::string& tag) { return hasTag(tag); });
}

bool VSHApp::canOpenURL(const Url& url) const {
  // Held for the whole call, so both questions go to the same launcher and it stays alive between
  // them.
  const auto launcher = application();
  if (systemApp_) return launcher->canOpenUrl(url.absoluteString());
  if (const auto target = appURLforURL(url);
      target && launcher->canOpenUrl(target->absoluteString())) {
    return true;
  }
  // Tried only after the direct URL has failed, so an app reachable solely by x-callback still
  // counts as able to open the link.
  const auto callback = appXCallbackURLforURL(url, {}, {}, {}, {}, {}, {});
  return callback && launcher->canOpenUrl(callback->absoluteString());
}

bool VSHApp::canBeOpenedWithXCallback() const {
  for (const auto& [source, rules] : activeSchemesMapping()) {
    for (const auto& rule : rules) {
      if (!rule.xCallbackScheme()) continue;
      const auto url = XCallbackURLWithScheme(rule.xCallbackScheme(), rule.xCallbackAction(), {},
                                              {}, {}, {}, {}, {});
      if (url && application()->canOpenUrl(url->absoluteString())) return true;
    }
  }
  return false;
}

// The first rule that applies decides, even when its answer is false. A rule without a source
// pattern applies to every link of its scheme.
bool VSHApp::shouldSecureURL(const Url& url, bool forXCallback) const {
  const auto* rules = rulesFor(url.scheme());
  if (!rules) return false;
  for (const auto& rule : *rules) {
    if (forXCallback && !rule.xCallbackScheme()) continue;
    if (!rule.sourcePattern() || ruleMatches(rule, url.absoluteString())) {
      return rule.shouldSecureURLCall();
    }
  }
  return false;
}

std::optional<std::string> VSHApp::appStoreURL() const {
  if (!canOpenInAppStore()) return std::nullopt;
  // With store id "42" the path ends in "/app/id42".
  return std::string(kAppStoreScheme) + "://" + appStoreHost() + "/app/id" + urlEncode(*storeId_);
}

std::optional<std::string> VSHApp::appIconURLWithSize(platform::Size size) const {
  // Fractions are cut off, so 60.5 by 60 looks up "60x60", the form in which the parser stores the
  // size from the icon URL.
  const std::string key = std::to_string(static_cast<int>(size.width)) + "x" +
                          std::to_string(static_cast<int>(size.height));
  const auto it = appIconURLs_.find(key);
  return it == appIconURLs_.end() ? std::nullopt : std::optional(it->second);
}

bool VSHApp::openInAppStore() const {
  const auto url = appStoreURL();
  return url && application()->openUrl(*url);
}

std::string VSHApp::URLStringWithHashedUserId(const std::optional<std::string>& hashedUserId,
                                              const std::string& urlString) {
  if (!hashedUserId) return urlString;
  const std::string escaped = urlEncode(*hashedUserId);
  const std::size_t hash = urlString.find('#');
  const std::string beforeFragment = urlString.substr(0, hash);
  std::optional<std::string> fragment;
  if (hash != std::string::npos) {
    const std::size_t next = urlString.find('#', hash + 1);
    // Only the text up to a second "#" is kept as the fragment.
    fragment = urlString.substr(hash + 1, next == std::string::npos ? next : next - hash - 1);
  }
  const std::size_t question = beforeFragment.find('?');
  std::string result = beforeFragment.substr(0, question);
  if (question != std::string::npos) {
    std::string query = beforeFragment.substr(question + 1);
    // Further question marks become separators, so the id joins one single query.
    std::replace(query.begin(), query.end(), '?', '&');
    result += "?" + query + "&huid=" + escaped;
  } else {
    result += "?huid=" + escaped;
  }
  if (fragment) result += "#" + *fragment;
  return result;
}

std::optional<std::string> VSHApp::hashedUserIdForURL(const Url& url) {
  if (isXCallbackURL(url)) {
    const auto parameters = xCallbackURL_queryParameters(url);
    const auto it = parameters.find("huid");
    // The stored value is itself optional, so a "huid" without a value gives nullopt, as an absent
    // one does.
    return it == parameters.end() ? std::nullopt : it->second;
  }
  if (!url.query()) return std::nullopt;
  std::string_view query = *url.query();
  // Walks the raw query piece by piece; the first "huid" decides. "a=1&huid=7" gives "7", while a
  // bare "huid" without "=" ends the search with no id.
  for (;;) {
    const std::size_t amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    const std::size_t equals = piece.find('=');
    if (piece.substr(0, equals) == "huid") {
      if (equals == std::string_view::npos) return std::nullopt;
      return urlDecode(piece.substr(equals + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

std::string VSHApp::description() const {
  std::string text = name_ + "\n";
  platform::Json names = platform::Json::object();
  for (const auto& [language, localized] : localizedNames_) names[language] = localized;
  text += "Localized Names: " + platform::writeJson(names) + "\n";
  text += "Priority: " + std::to_string(priority_) + "\n";
  text += "AuthUserEnabled: " + yesNo(authUserEnabled_) + "\n";
  text += "VeltraOwnedApp: " + yesNo(veltraOwnedApp_) + "\n";
  if (!tags_.empty()) {
    text += "Tags: ";
    for (const auto& tag : tags_) text += tag + " ";
    text += "\n";
  }
  text += "\n";
  // Lists the active rule set only, so the text can change after setSharedApplication().
  for (const auto& [source, rules] : activeSchemesMapping()) {
    for (const auto& rule : rules) text += rule.description();
  }
  text += "\n";
  if (additionalData_) text += "Additional Data: \n" + platform::writeJson(*additionalData_) + "\n";
  return text;
}
