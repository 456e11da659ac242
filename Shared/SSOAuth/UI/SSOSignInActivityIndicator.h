#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/NotificationToken.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/View.h"

class SSOSignInActivityIndicatorClass : public platform::ViewClass {
 public:
  static const SSOSignInActivityIndicatorClass& shared();
  std::string_view name() const override { return "SSOSignInActivityIndicator"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
};

// The small spinner of the sign-in screens' bars: it counts the sign-in's network fetches and the
// page loads it is told of, and spins only once activity has lasted half a second.
class SSOSignInActivityIndicator : public platform::View {
 public:
  // 50 by 50 pt at the origin.
  static std::shared_ptr<SSOSignInActivityIndicator> make();

  const platform::ViewClass& metadata() const override {
    return SSOSignInActivityIndicatorClass::shared();
  }

  void increment();
  void decrement();
  std::int32_t activityCount() const { return activityCount_; }
  const std::shared_ptr<platform::ActivityIndicatorView>& activityIndicator() const {
    return activityIndicator_;
  }

  void layoutSubviews() override;

 protected:
  void didSetUp() override;

 private:
  std::shared_ptr<platform::ActivityIndicatorView> activityIndicator_;
  std::int32_t activityCount_ = 0;
  std::vector<platform::TaskHandle> delayedStarts_;
  std::vector<platform::NotificationToken> observers_;
};
