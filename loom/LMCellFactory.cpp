/*
 * Turns the objects of table rows into cells and row heights. Each request first settles a cell
 * class: the static operations take the one the object names, while an instance also searches its
 * map. The result then goes through the shared cellWithClass or heightForCellClass. The cell path
 * ends by handing the object to the cell; the height path asks the cell class only and builds no
 * cell.
 */
#include "loom/LMCellFactory.h"

#include <string>

#include "loom/LMCell.h"
#include "loom/LMCellClassLookup.h"
#include "loom/LMCellObjectProtocol.h"
#include "loom/LMTableViewModel.h"

namespace {

// The protocol is a separate base from LMObject, so the cast goes across the object's dynamic
// type. A null object casts to null and so names no class.
const platform::TableViewCellClass* namedTableCellClass(const LMObjectPtr& object) {
  const auto* named = dynamic_cast<const LMCellObjectProtocol*>(object.get());
  return named ? named->cellClass() : nullptr;
}

// Holds no state, so one instance can serve any number of models.
class ClassDelegate : public LMTableViewModelDelegate {
 public:
  std::shared_ptr<platform::TableViewCell> cellForTableView(LMTableViewModel& /*model*/,
                                                            platform::TableView& tableView,
                                                            platform::IndexPath /*indexPath*/,
                                                            const LMObjectPtr& object) override {
    return LMCellFactory::classCellForObject(tableView, object);
  }
};

}  // namespace

std::shared_ptr<platform::TableViewCell> LMCellFactory::cellWithClass(
    const platform::TableViewCellClass& cellClass, platform::TableView& tableView,
    const LMObjectPtr& object) {
  // For a cell class named "TextCell" and an LMCellObject, this gives "TextCell.LMCellObject" if
  // the cell class asks for the suffix, else "TextCell".
  const auto identifier = LMCellReuseIdentifier<LMCellClass>(cellClass, object);
  auto cell = tableView.dequeueReusableCellWithIdentifier(identifier);
  if (!cell) {
    // The object's style is consulted only for a new cell; a dequeued one is used as it is.
    const auto* named = dynamic_cast<const LMCellObjectProtocol*>(object.get());
    const auto style = named ? named->cellStyle() : std::nullopt;
    cell = cellClass.makeCell(style.value_or(platform::TableViewCellStyle::Default), identifier);
  }
  // A cell that isn't an LMCell is returned without being given the object, and a null cell passes
  // through the cast unharmed.
  if (auto* updatable = dynamic_cast<LMCell*>(cell.get())) {
    updatable->shouldUpdateCellWithObject(object);
  }
  return cell;
}

std::shared_ptr<platform::TableViewCell> LMCellFactory::classCellForObject(
    platform::TableView& tableView, const LMObjectPtr& object) {
  const auto* cellClass = namedTableCellClass(object);
  return cellClass ? cellWithClass(*cellClass, tableView, object) : nullptr;
}

float LMCellFactory::classHeightForRowAtIndexPath(platform::TableView& tableView,
                                                  platform::IndexPath indexPath,
                                                  const LMTableViewModel& model) {
  const auto object = model.objectAtIndexPath(indexPath);
  return heightForCellClass(namedTableCellClass(object), tableView, indexPath, object);
}

std::shared_ptr<LMTableViewModelDelegate> LMCellFactory::classDelegate() {
  // The static holds a reference until the program ends, so a model that keeps only a weak pointer
  // doesn't lose this delegate.
  static const auto delegate = std::make_shared<ClassDelegate>();
  return delegate;
}

void LMCellFactory::mapObjectClass(const LMClass& objectClass,
                                   const platform::TableViewCellClass& cellClass) {
  // The map stores bare addresses and owns neither class, so both must outlive the mapping. A
  // second call for the same object class replaces the first, including a cached null.
  objectToCellMap_[&objectClass] = &cellClass;
}

const platform::TableViewCellClass* LMCellFactory::cellClassFromObject(const LMObjectPtr& object) {
  return LMCellClassForObject(object, objectToCellMap_, namedTableCellClass);
}

std::shared_ptr<platform::TableViewCell> LMCellFactory::cellForTableView(
    LMTableViewModel& /*model*/, platform::TableView& tableView, platform::IndexPath /*indexPath*/,
    const LMObjectPtr& object) {
  const auto* cellClass = cellClassFromObject(object);
  return cellClass ? cellWithClass(*cellClass, tableView, object) : nullptr;
}

float LMCellFactory::heightForRowAtIndexPath(platform::TableView& tableView,
                                             platform::IndexPath indexPath,
                                             const LMTableViewModel& model) {
  const auto object = model.objectAtIndexPath(indexPath);
  // Resolves the class just as cellForTableView does, so that a row's height and its cell come
  // from the same class.
  return heightForCellClass(cellClassFromObject(object), tableView, indexPath, object);
}

float LMCellFactory::heightForCellClass(const platform::TableViewCellClass* cellClass,
                                        platform::TableView& tableView,
                                        platform::IndexPath indexPath, const LMObjectPtr& object) {
  // A null cell class, or one that isn't an LMCellClass, casts to null and ends at the table's row
  // height.
  const auto* lmClass = dynamic_cast<const LMCellClass*>(cellClass);
  const auto height =
      lmClass ? lmClass->heightForObject(object, indexPath, tableView) : std::nullopt;
  // An answer of 60 is used as it is; 0, a negative number or no answer gives the table's own
  // height.
  return height && *height > 0 ? *height : tableView.rowHeight();
}
