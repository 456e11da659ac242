/*
 * Holds the parts of a request that need logic: setting or removing a header, and keeping at most
 * one of the two body forms.
 */
#include "platform/net/UrlRequest.h"

namespace platform {

UrlRequest::UrlRequest(Url url, double timeout) : url_(std::move(url)), timeout_(timeout) {}

void UrlRequest::setValueForHeader(std::string_view name, std::optional<std::string> value) {
  if (value)
    headers_.set(name, std::move(*value));
  else
    headers_.remove(name);
}

void UrlRequest::setBody(std::optional<std::vector<uint8_t>> body) {
  body_ = std::move(body);
  // Only a real body drops the stream: an empty vector does, while nullopt leaves it in place.
  if (body_) bodyStream_.reset();
}

void UrlRequest::setBodyStream(std::shared_ptr<InputStream> stream) {
  bodyStream_ = std::move(stream);
  if (bodyStream_) body_.reset();
}

std::string UrlRequest::description() const {
  return "<UrlRequest: " + method_ + " " + url_.absoluteString() + ">";
}

}  // namespace platform
