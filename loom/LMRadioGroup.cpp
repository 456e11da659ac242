/*
 * Lets a set of table rows act as radio buttons, with at most one identifier selected. Members are
 * kept in a map by identifier and in a list by order of adding, and are matched by LMObjectsEqual.
 * The group takes part in the table's delegate calls: on display it draws the check mark from the
 * selection, on a tap it either opens the member list or changes the selection, and then it passes
 * the call on to further delegates. The group can itself be a row object, which stands for the
 * whole list.
 */
#include "loom/LMRadioGroup.h"

#include "loom/LMRadioGroupCell.h"
#include "loom/LMRadioGroupController.h"
#include "loom/LMTableViewModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

// The platform's cells have no check-mark accessory of their own: a check mark as the accessory
// view stands in for it.
class Checkmark : public platform::Label {};

std::shared_ptr<platform::View> makeCheckmark() {
  auto mark = platform::View::make<Checkmark>();
  mark->setText("\u2713");
  // Sized after the text is set, so that the frame fits the mark.
  mark->sizeToFit();
  return mark;
}

// Tests the view's type rather than its text, so an accessory view that someone else put on a cell
// is not taken for the group's mark.
bool showsCheckmark(const platform::TableViewCell& cell) {
  return dynamic_cast<const Checkmark*>(cell.accessoryView().get()) != nullptr;
}

}  // namespace

std::shared_ptr<LMRadioGroup> LMRadioGroup::create(
    std::weak_ptr<platform::ViewController> controller) {
  return std::make_shared<LMRadioGroup>(std::move(controller));
}

// Held weakly: the group does not keep the controller it pushes from alive.
LMRadioGroup::LMRadioGroup(std::weak_ptr<platform::ViewController> controller)
    : controller_(std::move(controller)) {}

const LMClass& LMRadioGroup::classObject() {
  static const LMClass cls("LMRadioGroup", &LMObject::classObject());
  return cls;
}

const platform::TableViewCellClass* LMRadioGroup::cellClass() const {
  return &LMRadioGroupCellClass::shared();
}

bool LMRadioGroup::addMember(const LMObjectPtr& object, std::int32_t identifier) {
  // Null objects, the reserved "none" identifier and objects equal to a member are refused,
  // leaving the group unchanged. Reserving that identifier keeps the answers of
  // selectedIdentifier() and identifierForObject() unambiguous.
  if (!object || identifier == kNoIdentifier || isObjectInRadioGroup(object.get())) return false;
  objectMap_[identifier] = object;
  objectOrder_.push_back(object);
  return true;
}

void LMRadioGroup::setSelectedIdentifier(std::int32_t identifier) {
  // An identifier that no member has, kNoIdentifier included, clears the selection. The old number
  // then stays in selectedIdentifier_, so it means something only while hasSelection_ is true;
  // read it through selectedIdentifier().
  hasSelection_ = objectMap_.contains(identifier);
  if (hasSelection_) selectedIdentifier_ = identifier;
}

std::int32_t LMRadioGroup::selectedIdentifier() const {
  return hasSelection_ ? selectedIdentifier_ : kNoIdentifier;
}

bool LMRadioGroup::isObjectInRadioGroup(const LMObject* object) const {
  if (object == nullptr) return false;
  for (const auto& member : objectOrder_) {
    if (LMObjectsEqual(member.get(), object)) return true;
  }
  return false;
}

bool LMRadioGroup::isObjectSelected(const LMObject* object) const {
  if (object == nullptr || !hasSelection_) return false;
  for (const auto& [identifier, member] : objectMap_) {
    // Both must match: with 2 selected, an object equal to member 1 only is not selected.
    if (identifier == selectedIdentifier_ && LMObjectsEqual(member.get(), object)) return true;
  }
  return false;
}

std::int32_t LMRadioGroup::identifierForObject(const LMObject* object) const {
  if (object == nullptr) return kNoIdentifier;
  for (const auto& [identifier, member] : objectMap_) {
    if (LMObjectsEqual(member.get(), object)) return identifier;
  }
  return kNoIdentifier;
}

bool LMRadioGroup::willDisplayCell(platform::TableView& tableView, platform::TableViewCell& cell,
                                   platform::IndexPath indexPath) {
  // The rows are looked up through the table's data source, so with another kind of source the
  // group leaves the cell alone and just passes the call on.
  if (const auto model = std::dynamic_pointer_cast<LMTableViewModel>(tableView.dataSource())) {
    const auto object = model->objectAtIndexPath(indexPath);
    if (isObjectInRadioGroup(object.get())) {
      cell.setAccessoryType(platform::TableViewCellAccessoryType::None);
      // Set for unselected members too: a cell reused from the selected row would otherwise keep
      // its check mark.
      cell.setAccessoryView(isObjectSelected(object.get()) ? makeCheckmark() : nullptr);
      cell.setSelectionStyle(selectionStyle_);
    } else if (showsCheckmark(cell)) {
      cell.setAccessoryView(nullptr);  // a reused member's cell
    }
  }
  // Passed on after the group's own changes, so a further delegate sees the finished cell and can
  // still alter it.
  passOnToAll(&TableViewDelegate::willDisplayCell, tableView, cell, indexPath);
  return true;
}

bool LMRadioGroup::didSelectRowAtIndexPath(platform::TableView& tableView,
                                           platform::IndexPath indexPath) {
  if (const auto model = std::dynamic_pointer_cast<LMTableViewModel>(tableView.dataSource())) {
    const auto object = model->objectAtIndexPath(indexPath);
    // Compared by address, not by value: only the row holding this very group opens the list. A
    // row that is neither the group nor a member is simply passed on.
    if (object.get() == this) {
      showMemberList(tableView, indexPath);
    } else if (isObjectInRadioGroup(object.get())) {
      chooseMember(tableView, indexPath, *object);
    }
  }
  passOnToAll(&TableViewDelegate::didSelectRowAtIndexPath, tableView, indexPath);
  return true;
}

void LMRadioGroup::showMemberList(platform::TableView& tableView, platform::IndexPath indexPath) {
  // The list gets shared ownership of the group, along with the tapped row's cell.
  const auto list = std::make_shared<LMRadioGroupController>(
      shared_from_this(), tableView.cellForRowAtIndexPath(indexPath));
  list->title.set(controllerTitle_);
  const auto delegate = delegate_.lock();
  // The delegate can answer false to stop the push, for example to present the list itself; no
  // delegate or no answer means push.
  const bool push =
      delegate ? delegate->radioGroupControllerWillAppear(*this, list, true).value_or(true) : true;
  const auto from = controller_.lock();
  // Nothing is shown when the owning controller is gone or no push function has been set.
  if (push && from && pushController_) pushController_(*from, list, true);
}

void LMRadioGroup::chooseMember(platform::TableView& tableView, platform::IndexPath indexPath,
                                const LMObject& member) {
  const auto identifier = identifierForObject(&member);
  // Compared through the accessor, so after a cleared selection even the formerly selected member
  // counts as a change. Tapping the current member skips the reload and the notice, and only the
  // row highlight fades.
  if (identifier != selectedIdentifier()) {
    setSelectedIdentifier(identifier);
    // The new selection is stored before the reload, because willDisplayCell reads it to decide
    // which row gets the check mark. Reloading the visible rows covers the old and the new choice
    // at once; rows off screen get their mark when they are displayed.
    tableView.reloadRowsAtIndexPaths(tableView.indexPathsForVisibleRows(),
                                     platform::TableViewRowAnimation::None);
    // Selected again without animation after the reload, so that the deselection at the end has a
    // highlight to fade out.
    tableView.selectRowAtIndexPath(indexPath, false, platform::TableViewScrollPosition::None);
    if (const auto delegate = delegate_.lock()) {
      delegate->radioGroupDidSelectIdentifier(*this, identifier);
    }
  }
  tableView.deselectRowAtIndexPath(indexPath, true);
}
