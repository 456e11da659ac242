#pragma once

#include <memory>
#include <string>

#include "App/Classes/App/PlixOffersChannelDelegate.h"
#include "SDK/Framework/Classes/PLXPlixChannel.h"

// The channel on which the device's offers application sends its offer code, as a JSON object
// with a string member "code". The app sends nothing on it. Main thread only.
class PlixOffersChannel : public PLXPlixChannel {
 public:
  static constexpr const char* kNamespace = "urn:x-plix:offers";

  PlixOffersChannel();

  std::shared_ptr<PlixOffersChannelDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PlixOffersChannelDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  void didReceiveTextMessage(const std::string& message) override;

 protected:
  const char* className() const override { return "PlixOffersChannel"; }

 private:
  std::weak_ptr<PlixOffersChannelDelegate> delegate_;
};
