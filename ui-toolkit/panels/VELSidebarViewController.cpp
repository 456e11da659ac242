/*
 * Runs a sidebar table with a header, an optional settings footer and one remembered selection.
 * The list, title and selection can be set before the view loads: they are stored, and viewDidLoad
 * and viewWillAppear apply them to the views. Taps travel from the table through actions_ to
 * didTapItem and on to the delegate. Selection by object or by tag is turned into an index first
 * and ends in selectObjectAtIndex, while a tap records its object directly.
 */
#include "ui-toolkit/panels/VELSidebarViewController.h"

#include <algorithm>

#include "loom/LMCellFactory.h"
#include "loom/LMCore.h"
#include "platform/ui/Screen.h"
#include "ui-toolkit/common/VELLayoutConstants.h"
#include "ui-toolkit/panels/VELPanelResources.h"
#include "ui-toolkit/panels/VELSidebarFooterView.h"

VELSidebarViewController::VELSidebarViewController(std::uint32_t appearance)
    : VELTableViewController(platform::TableViewStyle::Plain), appearance_(appearance) {
  setUsesDarkTheme(appearance != 1);
  // Keeps the chosen row highlighted when the sidebar comes back on screen.
  setClearsSelectionOnViewWillAppear(false);
}

// The actions need shared_from_this(), which works only once a shared_ptr owns the controller, so
// they are made here and not in the constructor.
std::shared_ptr<VELSidebarViewController> VELSidebarViewController::create(
    std::uint32_t appearance) {
  auto controller = std::make_shared<VELSidebarViewController>(appearance);
  controller->makeActionsIfNeeded();
  return controller;
}

void VELSidebarViewController::makeActionsIfNeeded() {
  // Called from both create() and viewDidLoad; the guard keeps the handlers from being registered
  // twice.
  if (actions_) return;
  actions_ = std::make_shared<LMTableViewActions>(shared_from_this());
  // Taps are matched by the object's class, so this handler serves sidebar items.
  actions_->attachToClassTapSelector(VELSidebarCellObject::classObject(),
                                     &VELSidebarViewController::didTapItem);
  actions_->forwardingTo(std::static_pointer_cast<VELSidebarViewController>(shared_from_this()));
}

float VELSidebarViewController::heightForFooterView() const {
  return LMDeviceIsPad() ? 44 : 46;
}

void VELSidebarViewController::viewDidLoad() {
  VELTableViewController::viewDidLoad();
  makeActionsIfNeeded();
  const auto& root = view();
  root->setAccessibilityViewIsModal(true);

  platform::Rect rest = root->bounds();
  // In appearance 0 the content starts below the status bar, unless the platform lets controllers
  // manage that bar.
  if (!platform::Screen::main()->profile().features.controllerBasedStatusBar && appearance_ == 0) {
    rest.origin.y += VELStatusBarOffset();
    rest.size.height -= VELStatusBarOffset();
  }
  const platform::Rect headerRect{rest.origin.x, rest.origin.y, rest.size.width,
                                  heightForHeaderView()};
  // The header, then the footer, is cut from what is left, and the table gets the remainder.
  rest.origin.y += headerRect.size.height;
  rest.size.height -= headerRect.size.height;
  platform::Rect footerRect;
  if (appearance_ == 0) {
    // With the remaining area running from y = 64 to 568 and a footer of 46, the footer starts at
    // 522 and the table keeps 458 points.
    footerRect = {rest.origin.x, rest.maxY() - heightForFooterView(), rest.size.width,
                  heightForFooterView()};
    rest.size.height -= footerRect.size.height;
  }

  const auto& table = tableView();
  // Needs actions_ to exist, hence the makeActionsIfNeeded call above.
  table->setDelegate(actions_);
  table->setFrame(rest);
  table->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                             platform::AutoresizingFlexibleHeight);
  table->setScrollsToTop(false);
  table->setBackgroundColor(appearance_ == 1
                                ? VELPanelResources::fennickPanelColorForSidebarBackground()
                                : VELPanelResources::panelColorForSidebarBackground());
  table->setBackgroundView(nullptr);

  headerView_ = headerWithFrame(headerRect);
  // A header of another type is still shown but gets no background image.
  if (auto* header = dynamic_cast<VELSidebarHeaderView*>(headerView_.get())) {
    header->setHeaderBackgroundImage(headerBackgroundImage_);
  }
  headerView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
  if (appearance_ == 1) {
    // Here the header belongs to the table and scrolls with the rows, so the table takes back the
    // header's height: 100 + 468 gives 568 points from y = 0.
    table->setFrame({rest.origin.x, 0, rest.size.width, headerRect.size.height + rest.size.height});
    table->setTableHeaderView(headerView_);
  } else {
    root->addSubview(headerView_);

    footerView_ = footerWithFrame(footerRect);
    footerView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                     platform::AutoresizingFlexibleTopMargin);
    root->addSubview(footerView_);
    if (auto* footer = dynamic_cast<VELSidebarFooterView*>(footerView_.get())) {
      // The controller holds the footer, which holds the button and its handler; a strong capture
      // would close that loop and keep all of them alive.
      const auto weak = std::weak_ptr<platform::ViewController>(shared_from_this());
      footer->settingsButton()->addHandler(
          [weak](platform::Control&) {
            if (auto self = std::static_pointer_cast<VELSidebarViewController>(weak.lock())) {
              self->didTapSettings();
            }
          },
          platform::ControlEventTouchUpInside);
    }
  }
  // Builds the model from objects supplied before loading. The parameter is a copy, so passing the
  // member itself does no harm.
  setCellObjects(cellObjects_);
  updateHeaderText();
}

std::shared_ptr<platform::View> VELSidebarViewController::headerWithFrame(
    const platform::Rect& frame) {
  return platform::View::make<VELSidebarHeaderView>(frame, appearance_);
}

std::shared_ptr<platform::View> VELSidebarViewController::footerWithFrame(
    const platform::Rect& frame) {
  return platform::View::make<VELSidebarFooterView>(frame);
}

void VELSidebarViewController::viewWillAppear(bool animated) {
  VELTableViewController::viewWillAppear(animated);
  // Applies a selection made before the table existed, looking up the object's position afresh
  // because the list may have changed.
  selectObject(selectedObject_, false);
}

void VELSidebarViewController::setCellObjects(std::vector<LMObjectPtr> objects) {
  cellObjects_ = std::move(objects);
  setModel(std::make_shared<LMTableViewModel>(cellObjects_, LMCellFactory::classDelegate()));
  // Before loading there is no table to refresh. The remembered selection is not changed here,
  // even if its object has left the list.
  if (tableView()) tableView()->reloadData();
}

void VELSidebarViewController::selectObject(const std::shared_ptr<VELSidebarCellObject>& object,
                                            bool animated) {
  selectObjectAtIndex(indexOfObject(object), animated);
}

void VELSidebarViewController::selectItemWithTag(std::int32_t tag, bool animated) {
  selectObjectAtIndex(indexOfObjectForTag(tag), animated);
}

std::int32_t VELSidebarViewController::indexOfObject(const LMObjectPtr& object) const {
  // Stops a null argument from matching a null entry in the list.
  if (!object) return kNotFound;
  // Compares pointers, not contents: a second object with the same title and tag is not found.
  const auto found = std::find(cellObjects_.begin(), cellObjects_.end(), object);
  return found == cellObjects_.end() ? kNotFound
                                     : static_cast<std::int32_t>(found - cellObjects_.begin());
}

std::int32_t VELSidebarViewController::indexOfObjectForTag(std::int32_t tag) const {
  // The first match wins when tags repeat, and objects of other types are skipped.
  for (std::size_t index = 0; index < cellObjects_.size(); ++index) {
    const auto* item = dynamic_cast<const VELSidebarCellObject*>(cellObjects_[index].get());
    if (item && item->tag() == tag) return static_cast<std::int32_t>(index);
  }
  return kNotFound;
}

void VELSidebarViewController::selectObjectAtIndex(std::int32_t index, bool animated) {
  const auto& table = tableView();
  // An index outside the list clears the selection. The negative test comes before the cast to an
  // unsigned type.
  if (index < 0 || static_cast<std::size_t>(index) >= cellObjects_.size()) {
    selectedObject_.reset();
    if (table) {
      if (const auto selected = table->indexPathForSelectedRow()) {
        table->deselectRowAtIndexPath(*selected, animated);
      }
    }
    return;
  }
  // Becomes null if the entry is not a sidebar item, although its row is still selected below.
  selectedObject_ = std::dynamic_pointer_cast<VELSidebarCellObject>(
      cellObjects_[static_cast<std::size_t>(index)]);
  if (table) {
    // The sidebar addresses rows in section 0 only, so the list index is also the row number.
    table->selectRowAtIndexPath(platform::IndexPath{0, index}, animated,
                                platform::TableViewScrollPosition::Middle);
  }
}

// Stores the title first, because updateHeaderText reads it back from there.
void VELSidebarViewController::setTitle(std::optional<std::string> newTitle) {
  title.set(std::move(newTitle));
  updateHeaderText();
}

void VELSidebarViewController::updateHeaderText() {
  // Before loading headerView_ is null, the cast gives null and nothing happens; viewDidLoad calls
  // this again. A missing title shows as empty text.
  if (auto* header = dynamic_cast<VELSidebarHeaderView*>(headerView_.get())) {
    header->setText(title.get().value_or(""));
  }
}

bool VELSidebarViewController::didTapItem(const LMObjectPtr& object, platform::IndexPath) {
  auto item = std::dynamic_pointer_cast<VELSidebarCellObject>(object);
  const auto listener = delegate();
  // Without a delegate that handles selection, the tap leaves the remembered selection as it was.
  if (item && listener && listener->implementsDidSelectCellObject()) {
    // Recorded before the delegate is told, so a selection the delegate makes during the call is
    // not overwritten afterwards.
    selectedObject_ = item;
    listener->didSelectCellObject(*this, item);
  }
  return false;
}

void VELSidebarViewController::didTapSettings() {
  if (const auto listener = delegate()) listener->didTapSettingsInSidebarViewController(*this);
}
