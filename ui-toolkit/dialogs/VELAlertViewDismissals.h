#pragma once

#include <functional>
#include <memory>
#include <vector>

class VELAlertView;

// Hears alerts go, each once, however they go: by a press, as a cancel with the app's other
// alerts or with their screen, or refused as their screen had gone. An alert holds its delegate
// weakly: the listeners live here until their alert has gone.
class VELAlertViewDismissals {
 public:
  using Handler = std::function<void(bool cancelAction)>;

  VELAlertViewDismissals();
  ~VELAlertViewDismissals();
  VELAlertViewDismissals(const VELAlertViewDismissals&) = delete;
  VELAlertViewDismissals& operator=(const VELAlertViewDismissals&) = delete;

  // Becomes the alert's delegate; the handler runs once, when the alert goes.
  void listen(VELAlertView& alert, Handler handler);

 private:
  class Listener;
  std::vector<std::shared_ptr<Listener>> listeners_;
};
