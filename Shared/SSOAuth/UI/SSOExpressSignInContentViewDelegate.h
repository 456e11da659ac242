#pragma once

#include <memory>
#include <optional>

#include "Shared/SSOAuth/SSOIdentity.h"
#include "platform/core/Error.h"
#include "platform/ui/View.h"

class SSOExpressSignInContentView;

// Hears the express sign-in row's result and the footer it offers its table.
class SSOExpressSignInContentViewDelegate {
 public:
  virtual ~SSOExpressSignInContentViewDelegate() = default;
  virtual void expressSignInContentViewDidSignInIdentity(
      SSOExpressSignInContentView& view, const std::shared_ptr<SSOIdentity>& identity,
      const std::optional<platform::Error>& error) = 0;
  // The footer for the table, or null for none.
  virtual void expressSignInContentViewSetFooter(SSOExpressSignInContentView& view,
                                                 const std::shared_ptr<platform::View>& footer) = 0;
};
