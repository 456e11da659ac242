#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Json.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/InputStream.h"

class VXTHTTPFetcher;

// The fetch log: for each fetch an HTML overview line and a plain-text request/response record
// in a per-run directory, with secrets cut out of headers and bodies. Off unless switched on.
class VXTHTTPFetcherLogging {
 public:
  VXTHTTPFetcherLogging() = delete;

  static bool isLoggingEnabled();
  static void setLoggingEnabled(bool enabled);
  static bool isLoggingToFileEnabled();
  static void setLoggingToFileEnabled(bool enabled);
  // The documents directory joined with "VXTHTTPDebugLogs" unless set; empty when there is none.
  static std::optional<std::string> loggingDirectory();
  static void setLoggingDirectory(std::optional<std::string> path);
  static std::string loggingProcessName();
  static void setLoggingProcessName(std::string name);
  static std::string loggingDateStamp();
  static void setLoggingDateStamp(std::string stamp);
  static std::string processNameLogPrefix();
  static std::string symlinkNameSuffix() { return "_log_newest.html"; }
  static std::string htmlFileName() { return "aperçu_http_log.html"; }

  // Writes one entry for the fetcher's current exchange; nothing while logging is off. The
  // caller holds the fetcher's lock.
  static void logFetchWithError(VXTHTTPFetcher& fetcher,
                                const std::optional<platform::Error>& error);
  // The stream to send: with logging on, the fetcher notes that the stream cannot be captured.
  static std::shared_ptr<platform::InputStream> streamForUpload(
      VXTHTTPFetcher& fetcher, std::shared_ptr<platform::InputStream> stream);

  // Replaces what follows the first start up to the next end (or the text's end) by "_snip_".
  static std::string snipSubstringOfString(const std::string& text, const std::string& start,
                                           const std::string& end);
  // JSON bodies come back pretty-printed with "access_token" and "refresh_token" snipped (the
  // parsed object in json); other bodies as UTF-8 text; empty when neither.
  static std::optional<std::string> formattedStringFromData(
      const std::optional<std::vector<uint8_t>>& data, const std::string& contentType,
      platform::Json* json = nullptr);
  static std::string stringFromStreamData(const std::vector<uint8_t>& data,
                                          const std::string& contentType);
  // One "  name: value\n" line per field, names sorted, credentials snipped.
  static std::string headersStringForDictionary(const platform::HttpHeaders& headers);
  // Form-body secrets ("client_secret=", "refresh_token=", "&Passwd=") snipped up to "&".
  static std::string snippedRequestBody(std::string text);
};
