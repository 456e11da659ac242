#pragma once

#include "SetupLib/Source/SetupRequest.h"

// POST "save_wifi" {"immediate": flag}: the device keeps the network it joined. A JSON reply
// gives the device's set-up state.
class SaveWiFiRequest : public SetupRequest {
 public:
  static constexpr double kTimeout = 10.0;

  SaveWiFiRequest(std::string userAgent, std::shared_ptr<SetupPlixDevice> device,
                  bool immediate = true)
      : SetupRequest(std::move(userAgent), std::move(device)), immediate_(immediate) {}

  bool immediate() const { return immediate_; }
  long setupState() const { return setupState_; }

  void execute() override;

 protected:
  long processResponse(int statusCode, const platform::Url& finalURL,
                       const platform::HttpHeaders& headers,
                       const std::optional<MimeData>& data) override;

 private:
  bool immediate_;
  long setupState_ = 0;
};
