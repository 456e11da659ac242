#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/View.h"
#include "ui-toolkit/side-view/VELSideViewCarouselViewDelegate.h"
#include "ui-toolkit/side-view/VELSideViewProfileDataSource.h"

class VELSideViewProfile;

// The account strip at the top of the side view.
class VELSideViewCarouselView : public platform::View {
 public:
  std::shared_ptr<VELSideViewProfileDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<VELSideViewProfileDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
  }
  std::shared_ptr<VELSideViewCarouselViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VELSideViewCarouselViewDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  std::int32_t viewMode() const { return viewMode_; }
  void setViewMode(std::int32_t mode);
  const std::shared_ptr<VELSideViewProfile>& selectedProfile() const { return selectedProfile_; }
  void setSelectedProfile(std::shared_ptr<VELSideViewProfile> profile, bool animated = true);
  void setBackgroundViewportHeight(float height, float outset);
  void reloadData();
  void reloadProfile(const std::shared_ptr<VELSideViewProfile>& profile);

 private:
  std::weak_ptr<VELSideViewProfileDataSource> dataSource_;
  std::weak_ptr<VELSideViewCarouselViewDelegate> delegate_;
  std::int32_t viewMode_ = 0;
  std::shared_ptr<VELSideViewProfile> selectedProfile_;
  float backgroundViewportHeight_ = 0;
  float backgroundViewportOutset_ = 0;
};
