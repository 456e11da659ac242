/*
 * Default identity of model objects: one class object per process, a hash taken from the address,
 * and an equality helper that accepts null.
 */
#include "loom/LMObject.h"

#include <functional>

const LMClass& LMObject::classObject() {
  static const LMClass cls("LMObject", nullptr);
  return cls;
}

std::size_t LMObject::hash() const {
  return std::hash<const void*>{}(this);
}

bool LMObjectsEqual(const LMObject* a, const LMObject* b) {
  // With one null, a == b is false; with two it is true. Past this line both can be dereferenced.
  if (a == nullptr || b == nullptr) return a == b;
  return a == b || a->isEqual(*b);
}
