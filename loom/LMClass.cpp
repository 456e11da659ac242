/*
 * Links classes through superclass pointers and tests kinship by walking upwards, comparing
 * addresses rather than names.
 */
#include "loom/LMClass.h"

#include <utility>

LMClass::LMClass(std::string name, const LMClass* superclass)
    : name_(std::move(name)), superclass_(superclass) {}

bool LMClass::isSubclassOf(const LMClass& other) const {
  for (const LMClass* cls = this; cls != nullptr; cls = cls->superclass()) {
    if (cls == &other) return true;
  }
  return false;
}
