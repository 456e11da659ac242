#pragma once

#include <map>
#include <memory>
#include <string>

#include "ThirdParty/HTTPServer/Core/Responses/HTTPAsyncFileResponse.h"

// A file streamed in chunked encoding with each placeholder (a key between two separators,
// %%NAME%% with the separator %%) replaced by the key's value. Keys without a value, and keys
// that are not UTF-8, stay as they are; a placeholder split across two reads is still found.
class HTTPDynamicFileResponse : public HTTPAsyncFileResponse {
 public:
  using Replacements = std::map<std::string, std::string>;

  static std::shared_ptr<HTTPDynamicFileResponse> create(const std::string& filePath,
                                                         std::weak_ptr<HTTPConnection> connection,
                                                         const std::string& separator,
                                                         Replacements replacements);

  uint64_t contentLength() override { return 0; }
  void setOffset(uint64_t) override {}
  bool isDone() override;
  bool isChunked() override { return true; }

 protected:
  HTTPDynamicFileResponse(std::string filePath, uint64_t fileLength,
                          std::weak_ptr<HTTPConnection> connection, std::string separator,
                          Replacements replacements);
  void processReadBuffer() override;

 private:
  Bytes separator_;
  Replacements replacements_;
};
