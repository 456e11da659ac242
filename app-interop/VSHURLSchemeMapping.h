#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app-interop/VSHFactoryDelegate.h"

// One rule of an app: URLs of the source scheme (and, when set, matching the source pattern) are
// rewritten into the app's own scheme, its destination pattern or an x-callback URL.
class VSHURLSchemeMapping : public VSHFactoryDelegate {
 public:
  // Without a factory (or once it is gone) the rule compiles its own patterns.
  explicit VSHURLSchemeMapping(std::weak_ptr<VSHFactoryDelegate> factory = {});

  const std::optional<std::string>& sourceScheme() const { return sourceScheme_; }
  void setSourceScheme(std::optional<std::string> value) { sourceScheme_ = std::move(value); }
  const std::optional<std::string>& destScheme() const { return destScheme_; }
  void setDestScheme(std::optional<std::string> value) { destScheme_ = std::move(value); }
  const std::optional<std::string>& destURLParameter() const { return destURLParameter_; }
  void setDestURLParameter(std::optional<std::string> value) {
    destURLParameter_ = std::move(value);
  }
  const std::optional<std::string>& destPattern() const { return destPattern_; }
  void setDestPattern(std::optional<std::string> value) { destPattern_ = std::move(value); }
  const std::optional<std::string>& xCallbackScheme() const { return xCallbackScheme_; }
  void setXCallbackScheme(std::optional<std::string> value) { xCallbackScheme_ = std::move(value); }
  const std::optional<std::string>& xCallbackAction() const { return xCallbackAction_; }
  void setXCallbackAction(std::optional<std::string> value) { xCallbackAction_ = std::move(value); }
  const std::optional<std::string>& xCallbackParamName() const { return xCallbackParamName_; }
  void setXCallbackParamName(std::optional<std::string> value) {
    xCallbackParamName_ = std::move(value);
  }
  const std::map<std::string, std::string>& xCallbackActionParameters() const {
    return xCallbackActionParameters_;
  }
  void setXCallbackActionParameters(std::map<std::string, std::string> value) {
    xCallbackActionParameters_ = std::move(value);
  }
  bool shouldSecureURLCall() const { return shouldSecureURLCall_; }
  void setShouldSecureURLCall(bool value) { shouldSecureURLCall_ = value; }

  // The source pattern as compiled.
  const std::optional<std::string>& sourcePattern() const { return sourcePattern_; }
  // Expands "$TLD$" with the top-level domains (already in pattern form) and compiles the
  // pattern without regard to case. No pattern keeps the previous compiled expression.
  void setSourcePattern(const std::optional<std::string>& pattern,
                        const std::vector<std::string>& tldList);
  void setSourcePattern(const std::optional<std::string>& pattern) {
    setSourcePattern(pattern, {});
  }
  // Null when there is no pattern or it did not compile: such a rule never matches.
  const std::shared_ptr<VSHRegularExpressionDelegate>& regexp() const { return regexp_; }

  std::shared_ptr<VSHRegularExpressionDelegate> newRegularExpression(std::string_view pattern,
                                                                     unsigned options) override;

  std::string description() const;

 private:
  std::weak_ptr<VSHFactoryDelegate> factory_;
  std::optional<std::string> sourceScheme_;
  std::optional<std::string> destScheme_;
  std::optional<std::string> destURLParameter_;
  std::optional<std::string> sourcePattern_;
  std::optional<std::string> destPattern_;
  std::optional<std::string> xCallbackScheme_;
  std::optional<std::string> xCallbackAction_;
  std::optional<std::string> xCallbackParamName_;
  std::map<std::string, std::string> xCallbackActionParameters_;
  bool shouldSecureURLCall_ = false;
  std::shared_ptr<VSHRegularExpressionDelegate> regexp_;
};
