#pragma once

namespace platform {

// Groups property changes: within a transaction the implicit animations of layers use its
// duration, or do not happen when actions are disabled. Transactions nest; main thread only.
class Transaction {
 public:
  Transaction() = delete;

  static void begin();
  static void commit();

  static bool disableActions();
  static void setDisableActions(bool disable);
  static double animationDuration();
  static void setAnimationDuration(double duration);
};

}  // namespace platform
