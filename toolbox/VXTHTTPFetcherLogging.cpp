/*
 * Logs HTTP fetches: for each entry a text record, a block in an HTML page and, for XML and
 * pictures held in memory, a response file. logFetchWithError builds these from the fetcher and
 * from one process-wide Settings object, and the header and body helpers replace certain
 * credentials with kSnip on the way. The lock order is the fetcher's mutex first, then the
 * settings mutex. The directory, name and date stamp getters take no lock, because they are called
 * while the settings mutex is held.
 */
#include "toolbox/VXTHTTPFetcherLogging.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/FileHandle.h"
#include "platform/core/Format.h"
#include "platform/core/ProcessInfo.h"
#include "platform/core/Utf8.h"
#include "toolbox/VXTHTTPFetcher.h"

namespace {

constexpr const char* kSnip = "_snip_";

struct Settings {
  std::mutex mutex;
  bool enabled = false;
  bool toFile = true;
  // An empty outer value means not yet decided. A set outer value with nothing inside means there
  // is no directory, and then no entry is logged.
  std::optional<std::optional<std::string>> directory;
  std::optional<std::string> processName;
  std::optional<std::string> dateStamp;
  std::optional<std::string> runDirectory;
  unsigned entryCounter = 0;
  bool announced = false;
};

Settings& settings() {
  static Settings shared;
  return shared;
}

std::string defaultProcessName() {
  auto name = platform::ProcessInfo::processName().value_or("process");
  // The name becomes part of file and directory names, so "My App" turns into "My_App".
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

std::string defaultDateStamp() {
  return platform::DateFormatter::withPattern("M-dd_hh-mm-ssa")
      ->stringFromDate(platform::Clock::shared()->now());
}

std::optional<std::string> defaultDirectory() {
  const auto home = platform::ProcessInfo::environmentValue("HOME");
  // loggingDirectory remembers a nullopt from here as its answer and does not try again.
  if (!home || home->empty()) return std::nullopt;
  const auto path = std::filesystem::path(*home) / "Documents" / "VXTHTTPDebugLogs";
  std::error_code failure;
  std::filesystem::create_directories(path, failure);
  if (failure) return std::nullopt;
  return path.string();
}

bool isUtf8(const std::string& text) {
  return platform::isValidUtf8(text);
}

// "Bearer abc" becomes "Bearer _snip_". "Basic abc" matches no marker, so text still equals value
// and the fallback keeps only the scheme, giving "Basic _snip_"; a value without a space becomes
// "_snip_" as a whole.
std::string snipAuthorization(const std::string& value) {
  std::string text = VXTHTTPFetcherLogging::snipSubstringOfString(value, "oauth_token=\"", "\"");
  for (const char* scheme : {"Bearer ", "OAuth ", "VeltraLogin auth="})
    text = VXTHTTPFetcherLogging::snipSubstringOfString(text, scheme, "\n");
  // Credentials of any other scheme (such as "Basic") are secrets as well.
  if (text == value) {
    const auto space = value.find(' ');
    text = space == std::string::npos ? kSnip : value.substr(0, space + 1) + kSnip;
  }
  return text;
}

// Needs the settings mutex held. A success is cached, so later entries share the directory; a
// failure is not, so the next entry tries again.
std::optional<std::string> runDirectory(Settings& s) {
  if (s.runDirectory) return s.runDirectory;
  const auto base = VXTHTTPFetcherLogging::loggingDirectory();
  if (!base) return std::nullopt;
  std::string path = *base + "/" + VXTHTTPFetcherLogging::processNameLogPrefix() +
                     VXTHTTPFetcherLogging::loggingDateStamp();
  if (s.toFile) {
    std::error_code failure;
    if (std::filesystem::exists(path, failure)) {
      std::string candidate;
      // If App_log_X and App_log_X_2 both exist, this settles on App_log_X_3. When all suffixes up
      // to 19 are taken, the one ending in _19 is reused.
      for (int suffix = 2; suffix <= 19; ++suffix) {
        candidate = path + "_" + std::to_string(suffix);
        if (!std::filesystem::exists(candidate, failure)) break;
      }
      path = candidate;
    }
    std::filesystem::create_directories(path, failure);
    if (failure) return std::nullopt;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, failure);
  }
  s.runDirectory = path;
  return path;
}

void writeFile(const std::string& path, const std::string& bytes, bool append) {
  std::ofstream out(path, append ? std::ios::binary | std::ios::app : std::ios::binary);
  out << bytes;
  // The stream does not throw by default, so its state is checked after writing and a failure is
  // reported on standard error.
  if (!out)
    platform::FileHandle::standardError()->writeAll(
        "VXTHTTPFetcher logging write error:cannot write (" + path + ")\n");
}

}  // namespace

bool VXTHTTPFetcherLogging::isLoggingEnabled() {
  std::lock_guard lock(settings().mutex);
  return settings().enabled;
}

void VXTHTTPFetcherLogging::setLoggingEnabled(bool enabled) {
  std::lock_guard lock(settings().mutex);
  settings().enabled = enabled;
}

bool VXTHTTPFetcherLogging::isLoggingToFileEnabled() {
  std::lock_guard lock(settings().mutex);
  return settings().toFile;
}

void VXTHTTPFetcherLogging::setLoggingToFileEnabled(bool enabled) {
  std::lock_guard lock(settings().mutex);
  settings().toFile = enabled;
}

std::optional<std::string> VXTHTTPFetcherLogging::loggingDirectory() {
  // Takes no lock: runDirectory calls this with the settings mutex held, and a std::mutex cannot
  // be locked twice by one thread.
  auto& s = settings();
  if (!s.directory) s.directory = defaultDirectory();
  return *s.directory;
}

void VXTHTTPFetcherLogging::setLoggingDirectory(std::optional<std::string> path) {
  settings().directory = std::move(path);
  // Dropping the cached run directory makes the next entry choose one under the new path. Passing
  // nullopt means no directory, not a return to the default.
  settings().runDirectory.reset();
}

std::string VXTHTTPFetcherLogging::loggingProcessName() {
  auto& s = settings();
  if (!s.processName) s.processName = defaultProcessName();
  return *s.processName;
}

// Set the name before the first entry: a run directory already chosen keeps the name it was built
// with.
void VXTHTTPFetcherLogging::setLoggingProcessName(std::string name) {
  settings().processName = std::move(name);
}

std::string VXTHTTPFetcherLogging::loggingDateStamp() {
  auto& s = settings();
  if (!s.dateStamp) s.dateStamp = defaultDateStamp();
  return *s.dateStamp;
}

void VXTHTTPFetcherLogging::setLoggingDateStamp(std::string stamp) {
  settings().dateStamp = std::move(stamp);
}

std::string VXTHTTPFetcherLogging::processNameLogPrefix() {
  return loggingProcessName() + "_log_";
}

std::string VXTHTTPFetcherLogging::snipSubstringOfString(const std::string& text,
                                                         const std::string& start,
                                                         const std::string& end) {
  // Without the start marker the text comes back unchanged; without an end marker everything after
  // the start is replaced. With "client_secret=" and "&", "a=1&client_secret=xyz&b=2" gives
  // "a=1&client_secret=_snip_&b=2".
  const auto at = text.find(start);
  if (at == std::string::npos) return text;
  const auto from = at + start.size();
  const auto to = text.find(end, from);
  return text.substr(0, from) + kSnip + (to == std::string::npos ? "" : text.substr(to));
}

// A nullopt result means there is no body or it is not UTF-8 text, so the caller must describe it
// some other way. JSON that does not parse is tried as plain text.
std::optional<std::string> VXTHTTPFetcherLogging::formattedStringFromData(
    const std::optional<std::vector<uint8_t>>& data, const std::string& contentType,
    platform::Json* json) {
  if (!data) return std::nullopt;
  const std::string text(data->begin(), data->end());
  if (contentType.starts_with("application/json") && data->size() > 5) {
    if (auto parsed = platform::parseJson(text)) {
      // Copied before the tokens are replaced, so the caller receives the original values and must
      // not log them as they are.
      if (json) *json = *parsed;
      if (parsed->is_object())
        for (const char* key : {"refresh_token", "access_token"})
          if (parsed->contains(key)) (*parsed)[key] = kSnip;
      return parsed->dump(2);
    }
  }
  if (!isUtf8(text)) return std::nullopt;
  return text;
}

std::string VXTHTTPFetcherLogging::stringFromStreamData(const std::vector<uint8_t>& data,
                                                        const std::string& contentType) {
  if (const auto formatted = formattedStringFromData(data, contentType)) return *formatted;
  std::string masked(data.begin(), data.end());
  // NUL and bytes from 0x80 up become underscores: 41 C3 00 turns into "A__". The length does not
  // change.
  for (char& c : masked)
    if (static_cast<signed char>(c) <= 0) c = '_';
  const auto lineEnd = masked.find("\r\n");
  if (masked.starts_with("--") && lineEnd != std::string::npos) {
    // The first line of a multipart body is its boundary. It has at least the two dashes, so at
    // moves forward on each round and the loop ends.
    const std::string boundary = masked.substr(0, lineEnd);
    const std::string raw(data.begin(), data.end());
    std::string joined;
    size_t at = 0;
    bool first = true;
    while (at <= raw.size()) {
      const auto next = raw.find(boundary, at);
      const std::string part =
          raw.substr(at, next == std::string::npos ? std::string::npos : next - at);
      if (!first) joined += boundary;
      first = false;
      if (isUtf8(part)) {
        joined += part;
      } else {
        const auto headEnd = part.find("\r\n\r\n");
        const std::string head = headEnd == std::string::npos ? "" : part.substr(0, headEnd);
        // Only the part's headers are kept. A part of 20 bytes whose head takes 6 is shown as that
        // head and <<14 bytes>>; the count includes the blank line after the headers.
        joined += platform::format("\r%@\r<<%lu bytes>>\r", head, part.size() - head.size());
      }
      if (next == std::string::npos) break;
      at = next + boundary.size();
    }
    return joined;
  }
  if (isUtf8(masked)) return masked;
  return platform::format("<<%u bytes>>", data.size());
}

std::string VXTHTTPFetcherLogging::headersStringForDictionary(
    const platform::HttpHeaders& headers) {
  std::vector<platform::HttpHeaders::Field> fields = headers.fields();
  // The stable sort keeps fields with equal names in their original order.
  std::stable_sort(fields.begin(), fields.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text;
  for (auto [name, value] : fields) {
    if (platform::HttpHeaders::namesEqual(name, "Authorization")) value = snipAuthorization(value);
    // Session cookies are credentials too.
    if (platform::HttpHeaders::namesEqual(name, "Cookie") ||
        platform::HttpHeaders::namesEqual(name, "Set-Cookie"))
      value = kSnip;
    text += "  " + name + ": " + value + "\n";
  }
  return text;
}

std::string VXTHTTPFetcherLogging::snippedRequestBody(std::string text) {
  // Each pass works on the result of the one before, so "refresh_token=abc&client_secret=s1" ends
  // as "refresh_token=_snip_&client_secret=_snip_".
  for (const char* key : {"client_secret=", "refresh_token=", "&Passwd="})
    text = snipSubstringOfString(text, key, "&");
  return text;
}

std::shared_ptr<platform::InputStream> VXTHTTPFetcherLogging::streamForUpload(
    VXTHTTPFetcher& fetcher, std::shared_ptr<platform::InputStream> stream) {
  PLATFORM_ASSERT(fetcher.mutex_.isHeldByCurrentThread(), "The fetcher's lock must be held");
  // The stream is passed on untouched; only this note is kept, and logFetchWithError prints it as
  // the request body.
  if (isLoggingEnabled())
    fetcher.loggedStreamData_ =
        "<<Uploaded stream log unavailable without VXTReadMonitorInputStream>>";
  return stream;
}

void VXTHTTPFetcherLogging::logFetchWithError(VXTHTTPFetcher& fetcher,
                                              const std::optional<platform::Error>& error) {
  PLATFORM_ASSERT(fetcher.mutex_.isHeldByCurrentThread(), "The fetcher's lock must be held");
  auto& s = settings();
  // Held to the end, so entries from different fetchers cannot mix in the shared page or counter.
  // The fetcher's mutex is already held here, so code that took the two in the opposite order
  // could deadlock.
  std::lock_guard lock(s.mutex);
  if (!s.enabled || !fetcher.request_) return;
  const auto directory = runDirectory(s);
  if (!directory) return;
  // Numbering starts at 1 and ties an entry's files together: entry 3 has fetch_3.txt and perhaps
  // fetch_3_response.png.
  const unsigned entry = ++s.entryCounter;
  const auto& request = *fetcher.request_;
  const uint64_t bodyLength = fetcher.downloadedLength_;
  const std::string contentType = fetcher.response_ ? fetcher.response_->mimeType() : "";
  const int status = fetcher.response_ ? fetcher.response_->statusCode() : 0;

  // Response file for XML and pictures.
  std::string responseFile;
  // A body that went to a download file is not in downloadedData_, so no response file is made for
  // it.
  if (bodyLength > 0 && fetcher.downloadedData_) {
    const std::string bytes(fetcher.downloadedData_->begin(), fetcher.downloadedData_->end());
    std::string extension;
    // The suffix test catches "text/xml", but "application/atom+xml" ends in "+xml" and needs its
    // own test.
    if (contentType == "application/atom+xml" || contentType.ends_with("/xml")) extension = "xml";
    if (contentType == "image/jpeg") extension = "jpg";
    if (contentType == "image/gif") extension = "gif";
    if (contentType == "image/png") extension = "png";
    if (!extension.empty()) {
      responseFile = platform::format("fetch_%d_response.%@", entry, extension);
      if (s.toFile) writeFile(*directory + "/" + responseFile, bytes, false);
    }
  }

  // Request body text.
  std::string requestBody;
  if (fetcher.logRequestBody_) {
    // The exchange clears the caller's text, so a later entry does not repeat it.
    requestBody = *std::exchange(fetcher.logRequestBody_, std::nullopt);
  } else if (fetcher.loggedStreamData_) {
    requestBody = *fetcher.loggedStreamData_;
  } else if (request.body()) {
    requestBody = snippedRequestBody(
        stringFromStreamData(*request.body(), request.valueForHeader("Content-Type").value_or("")));
  }
  std::string responseBody;
  if (fetcher.logResponseBody_) {
    responseBody = *std::exchange(fetcher.logResponseBody_, std::nullopt);
  } else if (const auto text = formattedStringFromData(fetcher.downloadedData_, contentType)) {
    responseBody = *text;
  } else if (fetcher.downloadFile_) {
    responseBody = platform::format("<<%u bytes to file>>\n", bodyLength);
  } else {
    responseBody = platform::format("<<%u bytes>>\n", bodyLength);
  }

  std::string record;
  if (fetcher.comment_) record += *fetcher.comment_ + "\n\n";
  record += platform::format("%@\n", platform::Clock::shared()->now());
  record += "Request: " + request.method() + " " + request.url().absoluteString() + "\n";
  record += "Request headers:\n" + headersStringForDictionary(request.headers()) + "\n";
  // This counts the text as logged, after any snipping, not the bytes sent; the response count
  // below is the received length.
  record += platform::format("Request body: (%u bytes)\n", requestBody.size()) + requestBody + "\n";
  record += platform::format("Response: status %d\n", status);
  if (fetcher.response_)
    record +=
        "Response headers:\n" + headersStringForDictionary(fetcher.response_->headers()) + "\n";
  record += platform::format("Response body: (%u bytes)\n", bodyLength) + responseBody + "\n";
  if (error) record += "Error: " + error->description() + "\n";
  // Stored before the separator is added and before the toFile check, so log() has the record even
  // when no files are written.
  fetcher.log_ = record;
  record += "-----------------------------------------------------------\n";

  std::string html;
  html += platform::format("%@<br>", platform::Clock::shared()->now());
  if (fetcher.comment_) html += "<b>" + *fetcher.comment_ + "</b><br>";
  html += platform::format("<a href=\"fetch_%d.txt\">request/response log</a><br>", entry);
  html += "request: " + request.method() + " " + request.url().absoluteString() + "<br>";
  html += request.headers().empty()
              ? std::string("headers: none")
              : platform::format("headers: %d", static_cast<int>(request.headers().size()));
  if (request.headers().contains("Authorization"))
    html += request.url().scheme() == "http" ? " authorized, non-SSL &#9888;" : " authorized";
  if (request.headers().contains("Cookie")) html += " cookies";
  if (request.headers().contains("If-Match")) html += " if-match";
  if (request.headers().contains("If-None-Match")) html += " if-none-match";
  html += "<br>";
  if (status != 0) html += platform::format("status: %d<br>", status);
  if (error) html += "Error: " + error->description() + "<br>";
  html += platform::format("data: %u bytes", bodyLength);
  if (!responseFile.empty()) html += " <a href=\"" + responseFile + "\">" + responseFile + "</a>";
  html += "<br><hr><p>";

  if (!s.toFile) return;
  writeFile(platform::format("%@/fetch_%d.txt", *directory, entry), record, false);
  const std::string htmlPath = *directory + "/" + htmlFileName();
  // The opening HTML is written once and its body element left open, so that entries can be
  // appended.
  if (!std::filesystem::exists(htmlPath))
    writeFile(htmlPath,
              "<html><head><meta http-equiv=\"content-type\" content=\"text/html; "
              "charset=UTF-8\"><title>" +
                  loggingProcessName() + " HTTP fetch log " + loggingDateStamp() +
                  "</title></head><body>\n",
              false);
  writeFile(htmlPath, html + "\n", true);
  const auto link =
      std::filesystem::path(*loggingDirectory()) / (loggingProcessName() + symlinkNameSuffix());
  std::error_code ignored;
  // create_symlink fails if the name exists, so the old link goes first. The link then leads to
  // the page that was written last.
  std::filesystem::remove(link, ignored);
  std::filesystem::create_symlink(htmlPath, link, ignored);
  if (!s.announced) {
    s.announced = true;
    platform::FileHandle::standardError()->writeAll("VXTHTTPFetcher logging to \"" +
                                                    *loggingDirectory() + "\"\n");
  }
}
