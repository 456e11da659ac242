/*
 * Declares the object that collects actions, owns the sheet they go into and passes the news of
 * its end to a delegate. Callers get it from actionSheetController, add actions, set the source
 * view, offset and arrow directions if present will be used, and then show it. Those three
 * settings matter on a pad; the phone path does not read them.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Size.h"
#include "platform/ui/View.h"
#include "ui-toolkit/dialogs/VELAction.h"
#include "ui-toolkit/dialogs/VELActionSheet.h"
#include "ui-toolkit/dialogs/VELActionSheetControllerDelegate.h"

// Builds an action sheet from actions and shows it. While shown the sheet keeps the controller
// alive; the controller lets go when the sheet has gone.
class VELActionSheetController : public VELActionSheetDelegate,
                                 public std::enable_shared_from_this<VELActionSheetController> {
  // Private, so the constructor can be public, as make_shared needs, while outside code is steered
  // to the factory.
  struct PassKey {};

 public:
  static std::shared_ptr<VELActionSheetController> actionSheetController(
      std::optional<std::string> message = std::nullopt);

  // Leaves actionSheet_ null; initWithMessage fills it.
  explicit VELActionSheetController(PassKey) {}

  const std::shared_ptr<VELActionSheet>& actionSheet() const { return actionSheet_; }
  const std::vector<VELAction>& actions() const { return actions_; }
  std::shared_ptr<VELActionSheetControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VELActionSheetControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  std::uint32_t permittedArrowDirections() const { return permittedArrowDirections_; }
  // A bit mask of ArrowDirection values: up and down together are 1 + 2 = 3.
  void setPermittedArrowDirections(std::uint32_t directions) {
    permittedArrowDirections_ = directions;
  }
  const std::shared_ptr<platform::View>& sourceView() const { return sourceView_; }
  void setSourceView(std::shared_ptr<platform::View> view) { sourceView_ = std::move(view); }
  platform::Size offset() const { return offset_; }
  void setOffset(platform::Size offset) { offset_ = offset; }

  void addAction(const VELAction& action);
  void present();
  void showPointingAtView(const std::shared_ptr<platform::View>& view,
                          std::uint32_t arrowDirections);

  bool actionSheetDidDisappear(VELActionSheet& actionSheet) override;
  bool actionSheetDidDisappear(VELActionSheet& actionSheet, bool cancelAction) override;

 private:
  void initWithMessage(std::optional<std::string> message);

  std::shared_ptr<VELActionSheet> actionSheet_;
  // A record in the order of adding; the buttons themselves live in the sheet.
  std::vector<VELAction> actions_;
  // Weak, so the delegate has to be kept alive elsewhere.
  std::weak_ptr<VELActionSheetControllerDelegate> delegate_;
  std::uint32_t permittedArrowDirections_ = VELActionSheet::ArrowDirectionAny;
  std::shared_ptr<platform::View> sourceView_;
  platform::Size offset_;
};
