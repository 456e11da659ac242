#pragma once

#include <memory>
#include <optional>
#include <string>

#include "SDK/Framework/Classes/PLXApplicationMetadata.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "halcrest_ruvo_service_root.pb.h"

namespace platform {
class Image;
}

// A device as the idle-screen feature sees it: the set-up record plus the id the idle-screen
// receiver application knows it by, whether it is online and linked, and what it shows now.
// Equality and hash are the set-up record's.
class HalcrestPlixDevice : public SetupPlixDevice {
 public:
  // An empty record.
  HalcrestPlixDevice();
  // Address, id, name, manufacturer and model of the device, on the default service port.
  explicit HalcrestPlixDevice(const SSDPDevice& device);

  // Keeps appDeviceID and timeLinkedWithUser; comes out offline, unlinked and without content,
  // application metadata or thumbnail.
  std::shared_ptr<SSDPDevice> copy() const override;

  const std::optional<std::string>& appDeviceID() const { return appDeviceID_; }
  void setAppDeviceID(std::optional<std::string> id) { appDeviceID_ = std::move(id); }
  bool online() const { return online_; }
  void setOnline(bool online) { online_ = online; }
  bool isLinked() const { return isLinked_; }
  void setIsLinked(bool linked) { isLinked_ = linked; }
  const std::optional<halcrest::GetSecondScreenExperienceResponse>& content() const {
    return content_;
  }
  void setContent(std::optional<halcrest::GetSecondScreenExperienceResponse> content) {
    content_ = std::move(content);
  }
  const std::optional<PLXApplicationMetadata>& applicationMetadata() const {
    return applicationMetadata_;
  }
  void setApplicationMetadata(std::optional<PLXApplicationMetadata> metadata) {
    applicationMetadata_ = std::move(metadata);
  }
  const std::shared_ptr<platform::Image>& thumbnailImage() const { return thumbnailImage_; }
  void setThumbnailImage(std::shared_ptr<platform::Image> image) {
    thumbnailImage_ = std::move(image);
  }
  // Seconds since 1970; none until the backend's list of linked devices has told it.
  std::optional<double> timeLinkedWithUser() const { return timeLinkedWithUser_; }
  void setTimeLinkedWithUser(std::optional<double> seconds) { timeLinkedWithUser_ = seconds; }

 protected:
  const char* className() const override { return "HalcrestPlixDevice"; }

 private:
  std::optional<std::string> appDeviceID_;
  bool online_ = false;
  bool isLinked_ = false;
  std::optional<halcrest::GetSecondScreenExperienceResponse> content_;
  std::optional<PLXApplicationMetadata> applicationMetadata_;
  std::shared_ptr<platform::Image> thumbnailImage_;
  std::optional<double> timeLinkedWithUser_;
};
