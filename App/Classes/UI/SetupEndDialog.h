#pragma once

#include <memory>
#include <optional>
#include <string>

#include "App/Classes/App/AppScreens.h"
#include "App/Classes/App/SetupSession.h"
#include "platform/core/PassKey.h"
#include "ui-toolkit/dialogs/VELAlertView.h"

// How a set-up ended, told in a dialog: a failure as the progress screen tells it, and a result
// where its end screens cannot show (over the screen of a link that waited for the set-up, or in
// the app started anew on another device), saying what the end screen of the result says.
class SetupEndDialog : public SetupEndMessage {
 public:
  // The failure of the session's set-up step, with the device's reason where it gave one.
  static std::shared_ptr<SetupEndDialog> forFailure(const SetupSession& session);
  // A completed session's result (1 to 5).
  static std::shared_ptr<SetupEndDialog> forResult(const SetupSession& session, int result);
  // The dialog for a completed session's result, not yet shown.
  static std::shared_ptr<VELAlertView> dialogForResult(const SetupSession& session, int result);

  SetupEndDialog(platform::PassKey<SetupEndDialog>, bool failed, std::string title,
                 std::string subtitle);

  // A new dialog each time.
  std::shared_ptr<VELAlertView> makeDialog() const;
  void show() override;
  bool isShown() const override;

 private:
  bool failed_;
  std::string title_;
  std::string subtitle_;
  std::weak_ptr<VELAlertView> shown_;
};
