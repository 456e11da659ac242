#pragma once

#include <memory>

#include "App/Classes/App/SetupSession.h"
#include "ui-toolkit/dialogs/VELAlertView.h"

// How a set-up ended, told in a dialog where its end screens cannot show: over the screen of a
// link that waited for the set-up. It says what the end screen of the result says.
class SetupEndDialog {
 public:
  // The dialog for a completed session's result (1 to 5), not yet shown.
  static std::shared_ptr<VELAlertView> dialogForResult(const SetupSession& session, int result);
  // Records the end as the end screen does, and shows the dialog.
  static void show(const SetupSession& session, int result);
};
