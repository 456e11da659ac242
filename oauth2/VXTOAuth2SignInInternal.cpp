/*
 * Runs a sign-in whose authorisation code arrives in a cookie, and trades account credentials for
 * login values, tokens and sign-in URLs. In the web flow the scope is widened before the base
 * class asks for the page, the request fields are adjusted, and a cookie change delivers the code
 * and starts the base class's exchange. The login helpers are static and chain asynchronously: a
 * fetch yields text, the text becomes values or a token, and a token can become a URL. Both halves
 * take their hosts from one mutex-guarded set of overrides, read each time a URL is built, so a
 * changed host affects only URLs built later.
 */
#include "oauth2/VXTOAuth2SignInInternal.h"

#include <mutex>

#include "internal/VXTOAuth2Support.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"

using vxt_oauth2::isNonEmpty;

namespace {

// The program-wide hosts; empty means the default.
struct Hosts {
  // Guards the three optionals below; go through store() and load() so that no field is touched
  // without it.
  std::mutex mutex;
  std::optional<std::string> accounts;
  std::optional<std::string> authorization;
  std::optional<std::string> userInfo;
};

// A function-local static is built on first use, and C++ makes that initialisation thread-safe, so
// hosts can be set from another file's static initialiser.
Hosts& hosts() {
  static Hosts shared;
  return shared;
}

// The pointer to member picks the field, so one locked routine serves all three setters. Passing
// none removes the override.
void store(std::optional<std::string> Hosts::*field, std::optional<std::string> host) {
  auto& all = hosts();
  std::lock_guard lock(all.mutex);
  all.*field = std::move(host);
}

// Returns a copy made under the lock; a reference would let the caller read the string while
// another thread replaces it.
std::optional<std::string> load(std::optional<std::string> Hosts::*field) {
  auto& all = hosts();
  std::lock_guard lock(all.mutex);
  return all.*field;
}

// Query values are escaped: a service, source or token holding "&" or "#" must not change the
// request.
std::string escaped(const std::string& value) {
  return platform::Url::percentEncode(value);
}

std::string trimmed(const std::string& text) {
  return std::string(platform::trimmedAsciiWhitespace(text));
}

}  // namespace

// Hosts and endpoints

void VXTOAuth2SignInInternal::setAccountsHost(std::optional<std::string> host) {
  store(&Hosts::accounts, std::move(host));
}

std::string VXTOAuth2SignInInternal::accountsHost() {
  // The fallback applies only when no override is set: an override holding an empty string is used
  // as it stands. This host serves the three "/accounts/" requests, not the OAuth endpoints.
  return load(&Hosts::accounts).value_or(defaultAccountsHost());
}

void VXTOAuth2SignInInternal::setAuthorizationHost(std::optional<std::string> host) {
  store(&Hosts::authorization, std::move(host));
}

std::string VXTOAuth2SignInInternal::authorizationHost() {
  // Has its own override but the same default as accountsHost(). Setting one does not move the
  // other, so a deployment that relocates both must set both.
  return load(&Hosts::authorization).value_or(defaultAccountsHost());
}

void VXTOAuth2SignInInternal::setUserInfoHost(std::optional<std::string> host) {
  store(&Hosts::userInfo, std::move(host));
}

std::string VXTOAuth2SignInInternal::userInfoHost() {
  return load(&Hosts::userInfo).value_or(defaultAPIHost());
}

std::optional<platform::Url> VXTOAuth2SignInInternal::veltraAuthorizationURL() {
  return httpsURL(authorizationHost(), "/o/oauth2/programmatic_auth");
}

std::optional<platform::Url> VXTOAuth2SignInInternal::veltraTokenURL() {
  return httpsURL(authorizationHost(), "/o/oauth2/token");
}

std::optional<platform::Url> VXTOAuth2SignInInternal::veltraRevocationURL() {
  return httpsURL(authorizationHost(), "/o/oauth2/revoke");
}

std::optional<platform::Url> VXTOAuth2SignInInternal::veltraUserInfoURL() {
  return httpsURL(userInfoHost(), "/oauth2/v3/userinfo");
}

// There is no redirect to catch in this flow, as the code is read from a cookie;
// parametersForWebRequest() drops the redirect field to match.
std::optional<std::string> VXTOAuth2SignInInternal::nativeClientRedirectURI() {
  return std::nullopt;
}

std::shared_ptr<VXTOAuth2Authentication>
VXTOAuth2SignInInternal::standardVeltraAuthenticationForScope(
    const std::optional<std::string>& scope, const std::optional<std::string>& clientID,
    const std::optional<std::string>& clientSecret) {
  // These unqualified calls resolve to this class's statics, which hide the base class's, so the
  // authentication gets this class's token endpoint and no redirect URI.
  auto authentication = VXTOAuth2Authentication::authenticationWithServiceProvider(
      kServiceProviderVeltra, veltraTokenURL(), nativeClientRedirectURI(), clientID, clientSecret);
  authentication->setScope(scope);
  return authentication;
}

void VXTOAuth2SignInInternal::revokeTokenForVeltraAuthentication(
    const std::shared_ptr<VXTOAuth2Authentication>& authentication) {
  revokeToken(authentication, veltraRevocationURL());
}

// Login values

std::string VXTOAuth2SignInInternal::defaultSourceString() {
  const auto identifier = platform::Bundle::main().bundleIdentifier();
  return isNonEmpty(identifier) ? *identifier : "vxt-oauth2i";
}

// Shared by the login-value and uber-auth fetches, which differ in one query flag and in how they
// read the reply. The completion gets either an error and no text, or text and no error; a reply
// without a body becomes an empty string, which is why callers may dereference the text once they
// have ruled out an error.
void VXTOAuth2SignInInternal::fetchLoginText(
    const std::shared_ptr<VXTOAuth2Authentication>& authentication,
    const std::optional<std::string>& service, const std::optional<std::string>& source,
    bool doUberAuthFetch,
    std::function<void(const std::optional<std::string>&, const std::optional<platform::Error>&)>
        completion) {
  std::string text = platform::format("https://%@/accounts/OAuthLogin?source=%@", accountsHost(),
                                      escaped(source.value_or(defaultSourceString())));
  // A service that is present but empty is still sent, as "&service="; tokenAuthURLWithAuthToken()
  // leaves an empty one out.
  if (service) text += "&service=" + escaped(*service);
  if (doUberAuthFetch) text += "&issueuberauth=1";
  const auto url = platform::Url::parse(text);
  auto fetcher = VXTHTTPFetcher::fetcherWithRequest(url ? std::optional(platform::UrlRequest(*url))
                                                        : std::nullopt);
  fetcher->setAuthorizer(authentication);
  fetcher->setComment("OAuthLogin");
  fetcher->beginFetchWithCompletionHandler(
      [completion = std::move(completion)](const std::optional<Data>& data,
                                           const std::optional<platform::Error>& error) {
        if (error)
          completion(std::nullopt, error);
        else
          completion(data ? std::string(data->begin(), data->end()) : std::string(), std::nullopt);
      });
}

void VXTOAuth2SignInInternal::fetchClientLoginValuesWithAuth(
    const std::shared_ptr<VXTOAuth2Authentication>& authentication,
    const std::optional<std::string>& service, const std::optional<std::string>& source,
    LoginValuesHandler handler) {
  fetchLoginText(authentication, service, source, false,
                 [handler = std::move(handler)](const std::optional<std::string>& text,
                                                const std::optional<platform::Error>& error) {
                   if (error)
                     handler(std::nullopt, error);
                   else
                     handler(dictionaryWithClientLoginResponseString(*text), std::nullopt);
                 });
}

void VXTOAuth2SignInInternal::fetchUberAuthTokenWithAuth(
    const std::shared_ptr<VXTOAuth2Authentication>& authentication,
    const std::optional<std::string>& service, const std::optional<std::string>& source,
    TokenHandler handler) {
  // The reply is one bare token rather than key=value lines, so it is only trimmed, which removes
  // a trailing line break that would otherwise be escaped into the URL.
  fetchLoginText(authentication, service, source, true,
                 [handler = std::move(handler)](const std::optional<std::string>& text,
                                                const std::optional<platform::Error>& error) {
                   if (error)
                     handler(std::nullopt, error);
                   else
                     handler(trimmed(*text), std::nullopt);
                 });
}

void VXTOAuth2SignInInternal::fetchAuthTokenWithValues(const LoginValues& values,
                                                       const std::optional<std::string>& service,
                                                       bool /*isSessionOnly*/,
                                                       TokenHandler handler) {
  // A missing key reads as an empty string, so the request still goes out, with "SID=" or "LSID="
  // blank. Capturing by reference works because the lambda is used only before this function
  // returns, never in the completion.
  const auto value = [&values](const char* key) {
    const auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
  };
  const auto url = platform::Url::parse(
      platform::format("https://%@/accounts/IssueAuthToken?service=%@&SID=%@&LSID=%@",
                       accountsHost(), escaped(service.value_or(kDefaultAuthTokenService)),
                       escaped(value("SID")), escaped(value("LSID"))));
  auto fetcher = VXTHTTPFetcher::fetcherWithRequest(url ? std::optional(platform::UrlRequest(*url))
                                                        : std::nullopt);
  fetcher->setComment("IssueAuthToken");
  fetcher->beginFetchWithCompletionHandler(
      [handler = std::move(handler)](const std::optional<Data>& data,
                                     const std::optional<platform::Error>& error) {
        if (error) {
          handler(std::nullopt, error);
          return;
        }
        // A missing body and one of nothing but whitespace both end up empty here and are reported
        // as an unavailable token, so a handler that gets no error gets a non-empty token.
        const std::string token = trimmed(data ? std::string(data->begin(), data->end()) : "");
        if (token.empty())
          handler(std::nullopt,
                  platform::Error(kVXTOAuth2ErrorDomain, kVXTOAuth2ErrorTokenUnavailable));
        else
          handler(token, std::nullopt);
      });
}

std::optional<platform::Url> VXTOAuth2SignInInternal::tokenAuthURLWithAuthToken(
    const std::string& token, const std::optional<std::string>& service,
    const std::optional<std::string>& source, const std::string& urlString) {
  // The target must be encoded because it usually has a query of its own: unencoded, the "&" in
  // "?a=1&b=2" would end the continue value and make b a parameter of this request.
  std::string text = platform::format(
      "https://%@/accounts/TokenAuth?sarp=1&source=%@&auth=%@&continue=%@", accountsHost(),
      escaped(source.value_or(defaultSourceString())), escaped(token),
      *VXTOAuth2Authentication::encodedOAuthValueForString(urlString));
  if (isNonEmpty(service)) text += "&service=" + escaped(*service);
  return platform::Url::parse(text);
}

void VXTOAuth2SignInInternal::fetchTokenAuthURLWithAuth(
    const std::shared_ptr<VXTOAuth2Authentication>& authentication,
    const std::optional<std::string>& service, const std::optional<std::string>& source,
    const std::string& urlString, URLHandler handler) {
  // The strings are captured by value because the completion can run after the caller's references
  // have gone.
  fetchUberAuthTokenWithAuth(
      authentication, service, source,
      [service, source, urlString, handler = std::move(handler)](
          const std::optional<std::string>& token, const std::optional<platform::Error>& error) {
        // The handler can receive neither URL nor error, when the assembled text does not parse,
        // so it has to check the URL as well.
        if (error)
          handler(std::nullopt, error);
        else
          handler(tokenAuthURLWithAuthToken(*token, service, source, urlString), std::nullopt);
      });
}

void VXTOAuth2SignInInternal::fetchTokenAuthURLWithValues(const LoginValues& values,
                                                          const std::optional<std::string>& service,
                                                          const std::optional<std::string>& source,
                                                          const std::string& urlString,
                                                          URLHandler handler) {
  // The token is requested with no service, so it is issued for kDefaultAuthTokenService; the
  // caller's service only goes into the final URL.
  fetchAuthTokenWithValues(
      values, std::nullopt, false,
      [service, source, urlString, handler = std::move(handler)](
          const std::optional<std::string>& token, const std::optional<platform::Error>& error) {
        if (error)
          handler(std::nullopt, error);
        else
          handler(tokenAuthURLWithAuthToken(*token, service, source, urlString), std::nullopt);
      });
}

// Reads one key=value pair per line, splitting at the first "=". From "SID=ab=c\r\nLSID=\nAuth=x"
// it gives SID "ab=c" and Auth "x"; LSID is dropped for having no value. Lines without "=" or with
// nothing before it are skipped too, and a repeated key keeps its last non-empty value.
VXTOAuth2SignInInternal::LoginValues
VXTOAuth2SignInInternal::dictionaryWithClientLoginResponseString(const std::string& text) {
  LoginValues values;
  size_t start = 0;
  while (start < text.size()) {
    // Either character ends a line, so "\r\n" yields an extra empty line, which the "=" test
    // discards.
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line =
        platform::trimmedAsciiWhitespace(std::string_view(text).substr(start, end - start));
    const size_t equals = line.find('=');
    if (equals != std::string_view::npos && equals > 0 && equals + 1 < line.size())
      values[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
    // After a last line with no terminator, end is text.size(), so start passes the size and the
    // loop stops.
    start = end + 1;
  }
  return values;
}

// The web flow

std::shared_ptr<VXTOAuth2SignInInternal> VXTOAuth2SignInInternal::create(
    std::shared_ptr<VXTOAuth2Authentication> authentication,
    std::optional<platform::Url> authorizationURL, WebRequestHandler webRequestHandler,
    FinishedHandler finishedHandler) {
  // make_shared needs a public constructor; the PassKey argument, nameable only within the class
  // family, keeps other code from calling it directly.
  return std::make_shared<VXTOAuth2SignInInternal>(
      PassKey(), std::move(authentication), std::move(authorizationURL),
      std::move(webRequestHandler), std::move(finishedHandler));
}

VXTOAuth2SignInInternal::VXTOAuth2SignInInternal(
    PassKey key, std::shared_ptr<VXTOAuth2Authentication> authentication,
    std::optional<platform::Url> authorizationURL, WebRequestHandler webRequestHandler,
    FinishedHandler finishedHandler)
    : VXTOAuth2SignIn(key, std::move(authentication), std::move(authorizationURL),
                      std::move(webRequestHandler), std::move(finishedHandler)) {}

// Static functions are not dispatched virtually, so this override is how base class code reaches
// this class's value instead of its own.
std::optional<std::string> VXTOAuth2SignInInternal::classNativeRedirectURI() const {
  return nativeClientRedirectURI();
}

std::optional<platform::Url> VXTOAuth2SignInInternal::classUserInfoURL() const {
  return veltraUserInfoURL();
}

bool VXTOAuth2SignInInternal::startSigningIn() {
  if (shouldUseLoginScope_) {
    // The scope has to be complete before the base class starts, since that call asks for the
    // page. The search keeps a second start from appending the login scope again, and an
    // authentication without a scope is left unchanged.
    const auto scope = authentication()->scope();
    const std::string loginScope = accountLoginScope();
    if (scope && scope->find(loginScope) == std::string::npos)
      authentication()->setScope(*scope + " " + loginScope);
  }
  return VXTOAuth2SignIn::startSigningIn();
}

// Declines every title, so page text is never taken for a code in this flow.
bool VXTOAuth2SignInInternal::titleChanged(const std::string& /*title*/) {
  return false;
}

bool VXTOAuth2SignInInternal::cookiesChanged(VXTCookieStorage& cookieStorage) {
  if (!authorizationURL()) return false;
  for (const auto& cookie : cookieStorage.cookiesForURL(*authorizationURL())) {
    // The first cookie with this name decides the result: if it fails the check below, the search
    // ends without trying others.
    if (cookie.name() != kCodeCookieName) continue;
    // A code that a script could have set or read is not taken.
    if (!cookie.isSecure() || !cookie.isHttpOnly()) return false;
    // The code must be stored first, because authCodeObtained() exchanges what the authentication
    // holds. Deleting the cookie afterwards keeps a later cookie change from presenting the used
    // code again.
    authentication()->setCode(cookie.value());
    authCodeObtained();
    cookieStorage.deleteCookie(cookie);
    return true;
  }
  return false;
}

std::optional<VXTOAuth2FormFields> VXTOAuth2SignInInternal::parametersForWebRequest() const {
  auto fields = VXTOAuth2SignIn::parametersForWebRequest();
  // None means the base class could not build the fields, and is passed on rather than turned into
  // a partial request.
  if (!fields) return std::nullopt;
  fields->erase("response_type");
  fields->erase("redirect_uri");
  // Assigning by key replaces any value the base class already put under that name, so these two
  // settings win.
  if (authorizationEmail_) (*fields)["email"] = *authorizationEmail_;
  if (authorizationTemplate_) (*fields)["tmpl"] = *authorizationTemplate_;
  return fields;
}
