/*
 * Supplies the defaults of class metadata: one shared instance, a plain layer, and a subclass test
 * that compares addresses up the chain.
 */
#include "platform/ui/ViewClass.h"

#include "platform/ui/Layer.h"

namespace platform {

const ViewClass& ViewClass::shared() {
  static const ViewClass metadata;
  return metadata;
}

bool ViewClass::isSubclassOf(const ViewClass& other) const {
  for (const ViewClass* c = this; c; c = c->superclass())
    if (c == &other) return true;
  return false;
}

std::shared_ptr<Layer> ViewClass::makeLayer() const {
  return Layer::create();
}

}  // namespace platform
