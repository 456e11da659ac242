/*
 * Serves a response body from shared immutable bytes, moving an offset forward with each read.
 */
#include "ThirdParty/HTTPServer/Core/Responses/HTTPDataResponse.h"

#include <algorithm>

HTTPDataResponse::HTTPDataResponse(Bytes data)
    : data_(std::make_shared<const Bytes>(std::move(data))) {}

// A null pointer becomes an empty body, so data_ can be used unchecked.
HTTPDataResponse::HTTPDataResponse(Data data)
    : data_(data ? std::move(data) : std::make_shared<const Bytes>()) {}

void HTTPDataResponse::setOffset(uint64_t offset) {
  // Clamped so that the size minus the offset can't wrap below zero in readDataOfLength.
  offset_ = static_cast<size_t>(std::min<uint64_t>(offset, data_->size()));
}

HTTPResponse::Data HTTPDataResponse::readDataOfLength(size_t length) {
  const size_t count = std::min(length, data_->size() - offset_);
  const size_t start = offset_;
  offset_ += count;
  if (start == 0 && count == data_->size()) return data_;
  const auto begin = data_->begin() + static_cast<ptrdiff_t>(start);
  return std::make_shared<const Bytes>(begin, begin + static_cast<ptrdiff_t>(count));
}
