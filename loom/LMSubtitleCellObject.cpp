/*
 * Builds subtitle rows on top of the title row: title and image go to the base class, and just the
 * subtitle is kept here. The longer constructor and the factory both end up in the three-argument
 * constructor.
 */
#include "loom/LMSubtitleCellObject.h"

#include <utility>

LMSubtitleCellObject::LMSubtitleCellObject(std::optional<std::string> title,
                                           std::optional<std::string> subtitle,
                                           std::shared_ptr<const platform::Image> image)
    : LMTitleCellObject(std::move(title), std::move(image)), subtitle_(std::move(subtitle)) {}

LMSubtitleCellObject::LMSubtitleCellObject(std::optional<std::string> title,
                                           std::optional<std::string> subtitle,
                                           std::shared_ptr<const platform::Image> image,
                                           const platform::TableViewCellClass* cellClass,
                                           std::any userInfo)
    : LMSubtitleCellObject(std::move(title), std::move(subtitle), std::move(image)) {
  // Set after the delegated constructor has finished, through the inherited setters.
  setCellClass(cellClass);
  setUserInfo(std::move(userInfo));
}

std::shared_ptr<LMSubtitleCellObject> LMSubtitleCellObject::objectWithTitle(
    std::optional<std::string> title, std::optional<std::string> subtitle,
    std::shared_ptr<const platform::Image> image) {
  return std::make_shared<LMSubtitleCellObject>(std::move(title), std::move(subtitle),
                                                std::move(image));
}

const LMClass& LMSubtitleCellObject::classObject() {
  // Created on the first call, which also fetches the parent's class object first, so neither
  // depends on the order in which globals are initialised.
  static const LMClass cls("LMSubtitleCellObject", &LMTitleCellObject::classObject());
  return cls;
}
