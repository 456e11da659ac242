#pragma once

#include <cstdint>
#include <memory>

#include "ThirdParty/HTTPServer/Core/HTTPResponse.h"

// Bytes in memory. A read of everything at once hands out the bytes themselves.
class HTTPDataResponse : public HTTPResponse {
 public:
  explicit HTTPDataResponse(Bytes data);
  explicit HTTPDataResponse(Data data);

  uint64_t contentLength() override { return data_->size(); }
  uint64_t offset() override { return offset_; }
  void setOffset(uint64_t offset) override;
  Data readDataOfLength(size_t length) override;
  bool isDone() override { return offset_ == data_->size(); }

 private:
  Data data_;
  size_t offset_ = 0;
};
