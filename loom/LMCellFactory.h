#pragma once

#include <map>
#include <memory>
#include <string>

#include "loom/LMClass.h"
#include "loom/LMObject.h"
#include "loom/LMTableViewModelDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

class LMTableViewModel;

// Makes or reuses the cell that a row object names and hands it the object. The class
// operations use the object's own cell class; an instance also maps object classes (and their
// subclasses) to cell classes. Main thread only.
class LMCellFactory : public LMTableViewModelDelegate {
 public:
  LMCellFactory() = default;

  // A reused cell of the class, else a new one in the object's cell style; the reuse identifier
  // is the class name, followed by "." and the object's class name when the cell class asks for
  // it. The cell is updated with the object.
  static std::shared_ptr<platform::TableViewCell> cellWithClass(
      const platform::TableViewCellClass& cellClass, platform::TableView& tableView,
      const LMObjectPtr& object);
  // The cell of the class that the object names; null when it names none.
  static std::shared_ptr<platform::TableViewCell> classCellForObject(platform::TableView& tableView,
                                                                     const LMObjectPtr& object);
  // The table's row height unless the object's cell class answers one above 0.
  static float classHeightForRowAtIndexPath(platform::TableView& tableView,
                                            platform::IndexPath indexPath,
                                            const LMTableViewModel& model);
  // A delegate for models that need no mappings: the class operations.
  static std::shared_ptr<LMTableViewModelDelegate> classDelegate();

  void mapObjectClass(const LMClass& objectClass, const platform::TableViewCellClass& cellClass);
  const std::map<const LMClass*, const platform::TableViewCellClass*>& objectToCellMap() const {
    return objectToCellMap_;
  }
  void setObjectToCellMap(std::map<const LMClass*, const platform::TableViewCellClass*> map) {
    objectToCellMap_ = std::move(map);
  }

  // A mapping for the object's class, else the class the object names, else a mapping for one
  // of its superclasses (cached, as is the lack of one); null when none.
  const platform::TableViewCellClass* cellClassFromObject(const LMObjectPtr& object);

  std::shared_ptr<platform::TableViewCell> cellForTableView(LMTableViewModel& model,
                                                            platform::TableView& tableView,
                                                            platform::IndexPath indexPath,
                                                            const LMObjectPtr& object) override;
  // As the class operation, with the cell class from cellClassFromObject.
  float heightForRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath,
                                const LMTableViewModel& model);

 private:
  static float heightForCellClass(const platform::TableViewCellClass* cellClass,
                                  platform::TableView& tableView, platform::IndexPath indexPath,
                                  const LMObjectPtr& object);

  // Null values record classes resolved to no cell class.
  std::map<const LMClass*, const platform::TableViewCellClass*> objectToCellMap_;
};
