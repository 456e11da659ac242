#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loom/LMCellObjectProtocol.h"
#include "loom/LMObject.h"
#include "loom/LMRadioGroupDelegate.h"
#include "loom/LMTableViewDelegateForwarder.h"
#include "platform/ui/ViewController.h"

// Turns table rows into a single choice: each member object has an identifier, the selected
// member's row shows a check mark and a tap on another member moves the selection. Inline, the
// members are rows of the table and the group sits in its delegate slot (passing the other calls
// on); as a summary row, the group is itself the row object, showing its title and the chosen
// text, and a tap pushes an LMRadioGroupController listing the members. Made with create().
// Main thread only.
class LMRadioGroup : public LMObject,
                     public LMCellObjectProtocol,
                     public LMTableViewDelegateForwarder,
                     public std::enable_shared_from_this<LMRadioGroup> {
 public:
  static constexpr std::int32_t kNoIdentifier = INT32_MIN;
  // Pushes the member list onto the navigation stack that `from` is in.
  using PushController =
      std::function<void(platform::ViewController& from,
                         std::shared_ptr<platform::ViewController> pushed, bool animated)>;

  // The controller showing the table, held weakly.
  static std::shared_ptr<LMRadioGroup> create(
      std::weak_ptr<platform::ViewController> controller = {});
  explicit LMRadioGroup(std::weak_ptr<platform::ViewController> controller);

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const platform::TableViewCellClass* cellClass() const override;

  // Answers the group, for chaining.
  LMRadioGroup& forwardingTo(const std::shared_ptr<TableViewDelegate>& delegate) {
    LMTableViewDelegateForwarder::forwardingTo(delegate);
    return *this;
  }
  std::optional<platform::TableViewCellStyle> cellStyle() const override {
    return platform::TableViewCellStyle::Value1;
  }

  std::shared_ptr<LMRadioGroupDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<LMRadioGroupDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<platform::ViewController> controller() const { return controller_.lock(); }
  void setPushController(PushController push) { pushController_ = std::move(push); }

  const std::optional<std::string>& cellTitle() const { return cellTitle_; }
  void setCellTitle(std::optional<std::string> title) { cellTitle_ = std::move(title); }
  const std::optional<std::string>& controllerTitle() const { return controllerTitle_; }
  void setControllerTitle(std::optional<std::string> title) { controllerTitle_ = std::move(title); }
  platform::TableViewCellSelectionStyle tableViewCellSelectionStyle() const {
    return selectionStyle_;
  }
  void setTableViewCellSelectionStyle(platform::TableViewCellSelectionStyle style) {
    selectionStyle_ = style;
  }

  // Adds a member; null (changing nothing) for a null object, kNoIdentifier or an object that
  // is already a member.
  template <class T>
  std::shared_ptr<T> mapObject(std::shared_ptr<T> object, std::int32_t identifier) {
    return addMember(object, identifier) ? object : nullptr;
  }

  // An identifier never mapped clears the selection.
  void setSelectedIdentifier(std::int32_t identifier);
  // kNoIdentifier without a selection.
  std::int32_t selectedIdentifier() const;
  bool hasSelection() const { return hasSelection_; }
  void clearSelection() { hasSelection_ = false; }

  bool isObjectInRadioGroup(const LMObject* object) const;
  bool isObjectSelected(const LMObject* object) const;
  // kNoIdentifier for an object that is no member.
  std::int32_t identifierForObject(const LMObject* object) const;
  // The members in the order they were mapped.
  std::vector<LMObjectPtr> allObjects() const { return objectOrder_; }

  bool willDisplayCell(platform::TableView& tableView, platform::TableViewCell& cell,
                       platform::IndexPath indexPath) override;
  bool didSelectRowAtIndexPath(platform::TableView& tableView,
                               platform::IndexPath indexPath) override;

 private:
  bool addMember(const LMObjectPtr& object, std::int32_t identifier);
  void showMemberList(platform::TableView& tableView, platform::IndexPath indexPath);
  void chooseMember(platform::TableView& tableView, platform::IndexPath indexPath,
                    const LMObject& member);

  std::weak_ptr<LMRadioGroupDelegate> delegate_;
  std::weak_ptr<platform::ViewController> controller_;
  PushController pushController_;
  std::int32_t selectedIdentifier_ = kNoIdentifier;
  bool hasSelection_ = false;
  platform::TableViewCellSelectionStyle selectionStyle_ =
      platform::TableViewCellSelectionStyle::Blue;
  std::optional<std::string> cellTitle_;
  std::optional<std::string> controllerTitle_;
  std::map<std::int32_t, LMObjectPtr> objectMap_;
  std::vector<LMObjectPtr> objectOrder_;
};
