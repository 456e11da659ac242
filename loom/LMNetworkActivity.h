#pragma once

// The status bar's network-activity indicator, shown while network work is pending. Any
// thread: the state is kept under a process-wide mutex, and the indicator changes on the main
// thread.
class LMNetworkActivity {
 public:
  LMNetworkActivity() = delete;

  // Marks network work as pending and shows the indicator.
  static void enableNetworkActivity();
  // Hides the indicator when work was pending; otherwise leaves it as it is.
  static void disableNetworkActivity();
};
