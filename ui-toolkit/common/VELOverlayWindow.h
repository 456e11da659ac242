#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/core/Notification.h"
#include "platform/core/NotificationToken.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "ui-toolkit/common/VELOverlayWindowContainerView.h"

class VELOverlayWindowClass : public platform::WindowClass {
 public:
  static const VELOverlayWindowClass& shared();
  std::string_view name() const override { return "VELOverlayWindow"; }
  const platform::ViewClass* superclass() const override {
    return &platform::WindowClass::shared();
  }
};

// A window that keeps a container of overlay views above everything else it shows. Overlays
// are ordered by level (equal levels in the order they came), fill the container, and the
// container is hidden while there are none. Where the screen does not turn with the interface,
// the container turns with the status bar. Main thread only.
class VELOverlayWindow : public platform::Window {
 public:
  // A window covering the screen, or at the frame.
  static std::shared_ptr<VELOverlayWindow> make(
      std::shared_ptr<platform::Screen> screen = platform::Screen::main());
  static std::shared_ptr<VELOverlayWindow> make(const platform::Rect& frame,
                                                std::shared_ptr<platform::Screen> screen);
  explicit VELOverlayWindow(std::shared_ptr<platform::Screen> screen)
      : platform::Window(std::move(screen)) {}

  const platform::ViewClass& metadata() const override { return VELOverlayWindowClass::shared(); }

  // In ascending order of level; the same views as the container's subviews, in that order.
  const std::vector<std::shared_ptr<platform::View>>& overlays() const { return overlays_; }
  const std::shared_ptr<VELOverlayWindowContainerView>& overlayView() const { return overlayView_; }

  // Shows the view above the overlays of its level and lower; an active overlay moves to the
  // new level. Null does nothing.
  void activateOverlay(const std::shared_ptr<platform::View>& view, float level);
  // Removes the view when it is an overlay; any other view stays where it is.
  void deactivateOverlay(const std::shared_ptr<platform::View>& view);

  // 0 for a view without a level.
  float windowLevelForOverlay(const platform::View& view) const;
  void setLevelForOverlay(float level, const std::shared_ptr<platform::View>& view);
  void removeLevelForOverlay(const platform::View& view);

  void updateOverlayHiddenState();
  void updateAccessibilityIsModal();
  void updateOverlayViewForOrientation(platform::InterfaceOrientation orientation);
  void handleRotationNotification(const platform::Notification& notification);
  // From the container when a subview leaves it.
  void noteOverlayRemoved(const std::shared_ptr<platform::View>& view);

  void layoutSubviews() override;
  // Keeps the overlays above every view added to the window.
  void didAddSubview(const std::shared_ptr<platform::View>& subview) override;

 protected:
  void didSetUp() override;

 private:
  std::vector<std::shared_ptr<platform::View>> overlays_;
  std::map<std::weak_ptr<platform::View>, float, std::owner_less<std::weak_ptr<platform::View>>>
      levels_;
  std::shared_ptr<VELOverlayWindowContainerView> overlayView_;
  platform::NotificationToken rotationObserver_;
};
