#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The source of one response body, read piece by piece by the connection that sends it. A
// response that produces data later tells its connection responseHasAvailableData(); one that
// cannot complete tells it responseDidAbort() (both on HTTPConnection, from any queue).
class HTTPResponse {
 public:
  using Bytes = std::vector<uint8_t>;
  using Data = std::shared_ptr<const Bytes>;

  virtual ~HTTPResponse() = default;

  virtual uint64_t contentLength() = 0;
  virtual uint64_t offset() = 0;
  virtual void setOffset(uint64_t offset) = 0;
  // At most length bytes; null or empty when nothing can be read now.
  virtual Data readDataOfLength(size_t length) = 0;
  virtual bool isDone() = 0;

  // Optional behaviour; the defaults are what a response without it gets.
  // True: the head waits until the response calls responseHasAvailableData().
  virtual bool delayResponeHeaders() { return false; }
  virtual int status() { return 200; }
  // Extra header fields, set over the connection's own.
  virtual std::map<std::string, std::string> httpHeaders() { return {}; }
  virtual bool isChunked() { return false; }
  // The connection is done with the response (sent, or closed).
  virtual void connectionDidClose() {}
};
