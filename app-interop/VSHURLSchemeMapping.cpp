/*
 * Turns a rule's source pattern into a compiled expression and renders the whole rule as text. The
 * pattern is expanded first, then compiled by the injected factory or by the rule itself, and the
 * expanded text is what gets stored, so the stored pattern and the text form show the domain
 * alternatives instead of the placeholder.
 */
#include "app-interop/VSHURLSchemeMapping.h"

#include "app-interop/VSHRegularExpression.h"
#include "internal/VSHStringSupport.h"

namespace {

constexpr std::string_view kTLDPlaceholder = "$TLD$";

std::string orNull(const std::optional<std::string>& text) {
  return text.value_or("(null)");
}

// Each domain gets a non-capturing group, so "$1" in a destination pattern still means the rule's
// own first group. For "com" and "co\.uk" the joined text is "com)|(?:co\.uk", which the last line
// wraps to "(?:(?:com)|(?:co\.uk))"; the outer group confines the "|" to the domain part. The
// caller rules out an empty list.
std::string tldAlternatives(const std::vector<std::string>& tlds) {
  if (tlds.size() == 1) return "(?:" + tlds.front() + ")";
  std::string joined;
  for (const auto& tld : tlds) joined += (joined.empty() ? "" : ")|(?:") + tld;
  return "(?:(?:" + joined + "))";
}

}  // namespace

VSHURLSchemeMapping::VSHURLSchemeMapping(std::weak_ptr<VSHFactoryDelegate> factory)
    : factory_(std::move(factory)) {}

void VSHURLSchemeMapping::setSourcePattern(const std::optional<std::string>& pattern,
                                           const std::vector<std::string>& tldList) {
  sourcePattern_ = pattern;
  if (!pattern) return;
  if (!tldList.empty() && pattern->find(kTLDPlaceholder) != std::string::npos) {
    sourcePattern_ = vsh_interop::replacingAll(*pattern, kTLDPlaceholder, tldAlternatives(tldList));
  }
  // The locked pointer keeps the factory alive until the expression is made.
  const auto factory = factory_.lock();
  VSHFactoryDelegate& maker = factory ? *factory : *this;
  regexp_ =
      maker.newRegularExpression(*sourcePattern_, platform::RegularExpression::kCaseInsensitive);
}

std::shared_ptr<VSHRegularExpressionDelegate> VSHURLSchemeMapping::newRegularExpression(
    std::string_view pattern, unsigned options) {
  return VSHRegularExpression::create(pattern, options);
}

std::string VSHURLSchemeMapping::description() const {
  const std::string source = orNull(sourceScheme_);
  std::string text;
  if (destScheme_) {
    text += source + " -> " + *destScheme_;
    text += destURLParameter_ ? "?" + *destURLParameter_ + "\n" : "\n";
  }
  if (sourcePattern_)
    text += source + " -> (" + *sourcePattern_ + " => " + orNull(destPattern_) + ")\n";
  if (xCallbackScheme_) {
    text += source + " -> " + *xCallbackScheme_ + "://x-callback-url/" + orNull(xCallbackAction_);
    bool appended = false;
    if (xCallbackParamName_ && !xCallbackParamName_->empty()) {
      text += "?" + *xCallbackParamName_ + "=<url>";
      appended = true;
    }
    // The separator depends on what was really written: without a parameter name the first action
    // parameter opens the query with "?".
    for (const auto& [key, value] : xCallbackActionParameters_) {
      text += (appended ? "&" : "?") + key + "=" + value;
      appended = true;
    }
    text += "\n";
  }
  if (!destScheme_ && !sourcePattern_ && !xCallbackScheme_) text += source + " -> " + source + "\n";
  if (shouldSecureURLCall_) text += "Secure URL Call -> YES\n";
  return text;
}
