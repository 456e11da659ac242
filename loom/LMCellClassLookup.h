#pragma once

#include <map>
#include <string>

#include "loom/LMActions.h"
#include "loom/LMClass.h"
#include "loom/LMObject.h"

// Lookups shared by the table and collection cell factories.

// The cell class's name, followed by "." and the object's class name when the cell class (an
// LMCellClassKind) asks for it.
template <class LMCellClassKind, class CellClass>
std::string LMCellReuseIdentifier(const CellClass& cellClass, const LMObjectPtr& object) {
  std::string identifier(cellClass.name());
  const auto* lmClass = dynamic_cast<const LMCellClassKind*>(&cellClass);
  if (object && lmClass && lmClass->shouldAppendObjectClassToReuseIdentifier().value_or(false)) {
    identifier += "." + object->objectClass().name();
  }
  return identifier;
}

// A mapping for the object's class, else the class the object names, else a mapping for one of
// its superclasses (cached in the map, as is the lack of one); null when none.
template <class CellClass, class NamedCellClass>
const CellClass* LMCellClassForObject(const LMObjectPtr& object,
                                      std::map<const LMClass*, const CellClass*>& map,
                                      NamedCellClass namedCellClass) {
  if (!object) return nullptr;
  const auto& objectClass = object->objectClass();
  if (const auto found = map.find(&objectClass); found != map.end() && found->second != nullptr) {
    return found->second;
  }
  if (const CellClass* named = namedCellClass(object)) return named;
  return LMActions::objectFromKeyClass(objectClass, map);
}
