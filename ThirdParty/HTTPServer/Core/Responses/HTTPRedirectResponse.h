#pragma once

#include <memory>
#include <string>

#include "ThirdParty/HTTPServer/Core/HTTPResponse.h"

// A 302 to another path, without a body.
class HTTPRedirectResponse : public HTTPResponse {
 public:
  // None for a path that cannot stand in a header: one with CR, LF or another control
  // character would let the path write header lines of its own.
  static std::shared_ptr<HTTPRedirectResponse> create(const std::string& path);

  uint64_t contentLength() override { return 0; }
  uint64_t offset() override { return 0; }
  void setOffset(uint64_t) override {}
  Data readDataOfLength(size_t) override { return nullptr; }
  bool isDone() override { return true; }
  int status() override { return 302; }
  std::map<std::string, std::string> httpHeaders() override {
    return {{"Location", redirectPath_}};
  }

 protected:
  explicit HTTPRedirectResponse(std::string path) : redirectPath_(std::move(path)) {}

 private:
  std::string redirectPath_;
};
