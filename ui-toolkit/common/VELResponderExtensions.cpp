/*
 * Narrows the application's first responder, as the loom library reports it, to a view within one
 * subtree; a responder that is not a view counts as none.
 */
#include "ui-toolkit/common/VELResponderExtensions.h"

#include "loom/LMFirstResponder.h"

using namespace platform;

std::shared_ptr<Responder> vel_firstResponder() {
  return loom_currentFirstResponder();
}

std::shared_ptr<View> vel_findFirstResponder(View& view) {
  if (view.isFirstResponder()) return view.shared_from_this();
  auto responder = std::dynamic_pointer_cast<View>(vel_firstResponder());
  return responder && responder->isDescendantOf(view) ? responder : nullptr;
}
