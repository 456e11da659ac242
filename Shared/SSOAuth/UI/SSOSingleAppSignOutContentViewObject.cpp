/*
 * Connects the sign-out row's model object to the view that displays it. The object names its
 * content view class, and that class creates the view, so the model never builds one itself.
 */
#include "Shared/SSOAuth/UI/SSOSingleAppSignOutContentViewObject.h"

#include "Shared/SSOAuth/UI/SSOSingleAppSignOutContentView.h"

std::shared_ptr<SSOSingleAppSignOutContentViewObject>
SSOSingleAppSignOutContentViewObject::objectWithTitle(std::optional<std::string> title) {
  return std::make_shared<SSOSingleAppSignOutContentViewObject>(std::move(title));
}

const LMClass& SSOSingleAppSignOutContentViewObject::classObject() {
  // Built once on first use and linked to the parent's class object.
  static const LMClass cls("SSOSingleAppSignOutContentViewObject",
                           &VELTextContentViewObject::classObject());
  return cls;
}

const VELContentViewClass& SSOSingleAppSignOutContentViewObject::contentViewClass() const {
  return SSOSingleAppSignOutContentViewClass::shared();
}
