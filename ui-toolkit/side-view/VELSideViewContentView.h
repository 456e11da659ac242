/*
 * Holds the side view's three visible parts and the bit flags that choose between the top ones.
 * The parts are created in setUp(), so the accessors are meaningful once the view has been made
 * through View::make. The controller wires up the parts and sets the flags.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/CollectionView.h"
#include "platform/ui/View.h"
#include "ui-toolkit/side-view/VELSideViewCarouselView.h"
#include "ui-toolkit/side-view/VELSideViewFlowLayout.h"
#include "ui-toolkit/side-view/VELSideViewSignInHeader.h"

// Carousel or sign-in header on top, the list below on the content view's background colour.
class VELSideViewContentView : public platform::View {
 public:
  // These are bits, so they can be combined; with neither set the list takes the whole height.
  static constexpr std::uint32_t kShowCarousel = 1;
  static constexpr std::uint32_t kShowSignInHeader = 2;
  static constexpr float kSignInHeaderHeight = 80;
  // Serves as both the frame height and the background viewport height passed to the carousel.
  static constexpr float kCarouselHeight = 152;
  static constexpr float kCarouselBackgroundOutset = 20;

  const std::shared_ptr<VELSideViewCarouselView>& carouselView() const { return carouselView_; }
  const std::shared_ptr<platform::CollectionView>& collectionView() const {
    return collectionView_;
  }
  const std::shared_ptr<VELSideViewFlowLayout>& collectionViewLayout() const {
    return collectionViewLayout_;
  }
  const std::shared_ptr<VELSideViewSignInHeader>& headerButton() const { return headerButton_; }
  // Reaches through the header, so it must not be called before setUp() has created it.
  const std::shared_ptr<VELSideViewSignInButton>& signInButton() const {
    return headerButton_->signInButton();
  }
  std::uint32_t displayOptions() const { return displayOptions_; }
  void setDisplayOptions(std::uint32_t options);

  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<VELSideViewCarouselView> carouselView_;
  std::shared_ptr<platform::CollectionView> collectionView_;
  std::shared_ptr<VELSideViewFlowLayout> collectionViewLayout_;
  std::shared_ptr<VELSideViewSignInHeader> headerButton_;
  std::uint32_t displayOptions_ = 0;
};
