/*
 * Declares the row's model, which adds only its own identity and view class to the text object it
 * derives from.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui-toolkit/content-views/VELTextContentViewObject.h"

// The chooser's row for signing out of this app.
class SSOSingleAppSignOutContentViewObject : public VELTextContentViewObject {
 public:
  using VELTextContentViewObject::VELTextContentViewObject;
  static std::shared_ptr<SSOSingleAppSignOutContentViewObject> objectWithTitle(
      std::optional<std::string> title);

  // Static so that the class can be named without an object; objectClass() gives the same answer
  // through an instance.
  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const VELContentViewClass& contentViewClass() const override;
};
