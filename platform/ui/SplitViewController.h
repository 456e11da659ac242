#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/ViewController.h"

namespace platform {

class SplitViewController;

class SplitViewControllerDelegate {
 public:
  virtual ~SplitViewControllerDelegate() = default;

  // Whether the first pane is hidden in the orientation; empty when not implemented (hidden in
  // portrait).
  virtual std::optional<bool> splitViewControllerShouldHideViewController(
      SplitViewController& /*split*/, ViewController& /*controller*/,
      InterfaceOrientation /*orientation*/) {
    return std::nullopt;
  }
};

// Two panes side by side for the pad: a list 320 points wide on the left and the detail
// beside it, past a 1-point divider. Both panes are children.
class SplitViewController : public ViewController {
 public:
  static constexpr float kFirstPaneWidth = 320;
  static constexpr float kDividerWidth = 1;

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return panes_; }
  // Exactly two: the list, then the detail. Panes that stay keep their place and state.
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> panes);

  std::shared_ptr<SplitViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SplitViewControllerDelegate> delegate);

  // Whether the first pane is hidden in the current orientation.
  bool hidesFirstPane();

  void loadView() override;
  void viewWillLayoutSubviews() override;
  void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation,
                                                 double duration) override;
  // A pane out of view, the list in portrait, is only hidden until the next turn.
  bool isChildCovered(const ViewController& child) const override;

 private:
  void placePanes();

  std::vector<std::shared_ptr<ViewController>> panes_;
  std::weak_ptr<SplitViewControllerDelegate> delegate_;
};

}  // namespace platform
