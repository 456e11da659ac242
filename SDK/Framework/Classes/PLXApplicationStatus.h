/*
 * Holds what is known of the running receiver application: its metadata and three session strings,
 * each of which may be missing. An object is filled from separate values or from a status object,
 * and the setters can then replace one field at a time without touching the others.
 */
#pragma once

#include <optional>
#include <string>

#include "SDK/Framework/Classes/PLXApplicationMetadata.h"
#include "platform/core/Json.h"

// The receiver application that runs now, with its session.
class PLXApplicationStatus {
 public:
  // Starts with all four fields as nullopt, the same state the JSON constructor leaves when it
  // finds no application.
  PLXApplicationStatus() = default;
  PLXApplicationStatus(std::optional<PLXApplicationMetadata> metadata,
                       std::optional<std::string> sessionID, std::optional<std::string> transportID,
                       std::optional<std::string> statusText);
  // From the "status" object: only the first of a non-empty "applications" array counts;
  // transportID is "" when that application has none.
  explicit PLXApplicationStatus(const platform::Json& status);

  const std::optional<PLXApplicationMetadata>& metadata() const { return metadata_; }
  // Taken by value and moved in, so a caller can hand over a temporary without a copy; nullopt
  // clears the field.
  void setMetadata(std::optional<PLXApplicationMetadata> metadata) {
    metadata_ = std::move(metadata);
  }
  const std::optional<std::string>& sessionID() const { return sessionID_; }
  void setSessionID(std::optional<std::string> sessionID) { sessionID_ = std::move(sessionID); }
  const std::optional<std::string>& transportID() const { return transportID_; }
  void setTransportID(std::optional<std::string> transportID) {
    transportID_ = std::move(transportID);
  }
  const std::optional<std::string>& statusText() const { return statusText_; }
  void setStatusText(std::optional<std::string> statusText) { statusText_ = std::move(statusText); }

  // Compares the optionals themselves, so a nullopt transportID differs from "".
  bool operator==(const PLXApplicationStatus&) const = default;
  std::string description() const;

 private:
  std::optional<PLXApplicationMetadata> metadata_;
  std::optional<std::string> sessionID_;
  std::optional<std::string> transportID_;
  std::optional<std::string> statusText_;
};
