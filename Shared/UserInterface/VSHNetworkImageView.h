/*
 * Declares the control together with the two interfaces it calls out to and the metadata that
 * names its class. A tap travels as kSelectAction to the view's own performAction(), which hands
 * it to the delegate. The view shares ownership of its network image and default image but holds
 * the delegate and filter weakly, so their owners must keep them alive. Some setters act at once,
 * while others only store a flag that is read at the next load, image or touch.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Shared/UserInterface/VSHNetworkImage.h"
#include "platform/core/NotificationToken.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"

class VSHNetworkImageView;

// Receives taps on the view. It is called only while the object is still alive, since the view
// keeps just a weak reference.
class VSHNetworkImageViewDelegate {
 public:
  virtual ~VSHNetworkImageViewDelegate() = default;
  virtual void networkImageViewDidSelect(VSHNetworkImageView& view) = 0;
};

// Turns an image before it is shown (a tint, a blur).
class VSHImageFilter {
 public:
  virtual ~VSHImageFilter() = default;
  // Called each time a non-null image is about to be shown. The result is what gets measured, so a
  // filter that changes the size can trigger a new layout of the parent.
  virtual std::shared_ptr<const platform::Image> filterImage(
      const std::shared_ptr<const platform::Image>& image) = 0;
};

// Describes the view's class by name and superclass; the link to the control's metadata lets the
// chain be walked upwards.
class VSHNetworkImageViewClass : public platform::ViewClass {
 public:
  // One instance, built on first use and shared by all views, so its address can stand for the
  // class.
  static const VSHNetworkImageViewClass& shared();
  std::string_view name() const override { return "VSHNetworkImageView"; }
  const platform::ViewClass* superclass() const override {
    return &platform::ControlClass::shared();
  }
};

// Shows the thumbnail of a network image, fetching it when needed: a default image stands in
// while there is none (or, if asked, while it loads), a spinner turns while it loads, the
// thumbnail fades in, and a dark overlay shows while the view is touched. A delegate hears taps;
// the view takes touches only while it has a target and something to show. Main thread only.
class VSHNetworkImageView : public platform::Control {
 public:
  static constexpr double kFadeDuration = 0.5;
  // Registering, removing and performing the action all compare this same text, so they must keep
  // using the constant.
  static constexpr const char* kSelectAction = "networkImageViewDidSelect:";

  // Made with View::make and the frame; this one also sets the network image.
  static std::shared_ptr<VSHNetworkImageView> makeWithNetworkImage(
      const platform::Rect& frame, std::shared_ptr<VSHNetworkImage> image);

  const platform::ViewClass& metadata() const override {
    return VSHNetworkImageViewClass::shared();
  }
  ~VSHNetworkImageView() override;

  const std::shared_ptr<VSHNetworkImage>& networkImage() const { return networkImage_; }
  // Null is allowed and brings back the default image. A new image replaces the one being waited
  // for, whose result is then no longer shown.
  void setNetworkImage(std::shared_ptr<VSHNetworkImage> image);
  const std::shared_ptr<const platform::Image>& defaultImage() const { return defaultImage_; }
  // Null removes the default and empties the view, even if a thumbnail was showing.
  void setDefaultImage(std::shared_ptr<const platform::Image> image);

  std::shared_ptr<VSHNetworkImageViewDelegate> delegate() const { return delegate_.lock(); }
  // An empty or expired pointer unregisters the tap action, which can also turn touches off.
  void setDelegate(std::weak_ptr<VSHNetworkImageViewDelegate> delegate);
  // Null once the filter has been destroyed; images are then shown unfiltered.
  std::shared_ptr<VSHImageFilter> imageFilter() const { return imageFilter_.lock(); }
  // Applies from the next image set; the one on screen is not filtered again.
  void setImageFilter(std::weak_ptr<VSHImageFilter> filter) { imageFilter_ = std::move(filter); }

  bool showActivityIndicatorWhileLoading() const { return showActivityIndicatorWhileLoading_; }
  // Read when a fetch starts, so a spinner that is already turning is not affected.
  void setShowActivityIndicatorWhileLoading(bool show) {
    showActivityIndicatorWhileLoading_ = show;
  }
  bool showDefaultImageWhileLoading() const { return showDefaultImageWhileLoading_; }
  // Unlike the spinner setting, this takes effect immediately if a fetch is running.
  void setShowDefaultImageWhileLoading(bool show);
  bool showHighlightOverlayDuringUserInteraction() const { return showHighlightOverlay_; }
  void setShowHighlightOverlayDuringUserInteraction(bool show) { showHighlightOverlay_ = show; }
  bool animated() const { return animated_; }
  void setAnimated(bool animated) { animated_ = animated; }
  bool animatedWhenCached() const { return animatedWhenCached_; }
  // Counts only together with animated(): with that off, nothing fades.
  void setAnimatedWhenCached(bool animated) { animatedWhenCached_ = animated; }
  bool shouldAutoAdjustUserInteraction() const { return shouldAutoAdjustUserInteraction_; }
  // When off, the view leaves its enabled state to the caller. Switching it on does not recompute
  // that state until the image or the targets next change.
  void setShouldAutoAdjustUserInteraction(bool adjust) {
    shouldAutoAdjustUserInteraction_ = adjust;
  }
  // Set by setNetworkImage() when it has to fetch, and cleared by either notification or by a
  // change of image.
  bool isFetching() const { return fetching_; }

  // The layer's border.
  platform::Color borderColor() const { return layer().borderColor(); }
  void setBorderColor(const platform::Color& color) { layer().setBorderColor(color); }
  float borderWidth() const { return layer().borderWidth(); }
  void setBorderWidth(float width) { layer().setBorderWidth(width); }
  const std::optional<std::string>& buttonAccessibilityLabel() const {
    return accessibilityLabel();
  }
  void setButtonAccessibilityLabel(std::optional<std::string> label) {
    setAccessibilityLabel(std::move(label));
  }

  const std::shared_ptr<platform::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<platform::ActivityIndicatorView>& activityIndicator() const {
    return activityIndicator_;
  }
  const std::shared_ptr<platform::View>& highlightOverlay() const { return highlightOverlay_; }

  // Also on the image view.
  void setContentMode(platform::ViewContentMode mode);
  // Targets decide whether the view takes touches.
  void addTarget(const std::shared_ptr<platform::Responder>& target, std::string action,
                 std::uint32_t events);
  // Removing the last target leaves no control events, so the view stops taking touches if it
  // adjusts itself.
  void removeTarget(const platform::Responder* target, std::string_view action,
                    std::uint32_t events);
  // The overlay shows only if the view is both highlighted and enabled for touches.
  void setHighlighted(bool highlighted) override;

  platform::Size sizeThatFits(platform::Size size) const override;
  void layoutSubviews() override;
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;

 protected:
  void didSetUp() override;

 private:
  // Null stands for the default image, which is shown without a fade; with no default either, the
  // image view turns transparent.
  void setImage(std::shared_ptr<const platform::Image> image, bool fadeIn);
  void observeThumbnail();
  void thumbnailFetchEnded(bool succeeded);
  // Does nothing when automatic adjustment is off.
  void updateUserInteraction();
  void updateHighlightOverlay();

  // The three subviews are made in didSetUp() and are null until then.
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<platform::ActivityIndicatorView> activityIndicator_;
  std::shared_ptr<platform::View> highlightOverlay_;
  std::shared_ptr<VSHNetworkImage> networkImage_;
  std::shared_ptr<const platform::Image> defaultImage_;
  std::weak_ptr<VSHNetworkImageViewDelegate> delegate_;
  std::weak_ptr<VSHImageFilter> imageFilter_;
  bool showActivityIndicatorWhileLoading_ = true;
  bool showDefaultImageWhileLoading_ = false;
  bool showHighlightOverlay_ = true;
  bool animated_ = true;
  bool animatedWhenCached_ = true;
  bool shouldAutoAdjustUserInteraction_ = true;
  bool fetching_ = false;
  // Belong to the fetch of the current networkImage_ and are replaced along with it.
  platform::NotificationToken successToken_;
  platform::NotificationToken failureToken_;
};
