#pragma once

#include <cstddef>
#include <memory>

#include "loom/LMClass.h"

// The root of the plain objects that models hold as rows: an identity that subclasses may widen
// to value equality (with a matching hash), and a class for class-wide mappings. A subclass that
// wants its own mappings declares its own classObject() and answers it from objectClass().
class LMObject {
 public:
  virtual ~LMObject() = default;

  static const LMClass& classObject();
  virtual const LMClass& objectClass() const { return classObject(); }

  // Identity unless a subclass compares values; equal objects have equal hashes.
  virtual bool isEqual(const LMObject& other) const { return this == &other; }
  virtual std::size_t hash() const;
};

using LMObjectPtr = std::shared_ptr<LMObject>;

// Equality of possibly null objects: two nulls are equal.
bool LMObjectsEqual(const LMObject* a, const LMObject* b);
