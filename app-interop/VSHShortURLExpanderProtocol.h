#pragma once

#include <functional>

#include "platform/core/Url.h"

// Turns links of a URL shortener into the long URLs they stand for.
class VSHShortURLExpanderProtocol {
 public:
  using Completion = std::function<void(const platform::Url& url)>;

  virtual ~VSHShortURLExpanderProtocol() = default;
  virtual bool isShortURL(const platform::Url& url) const = 0;
  // Calls back once with the long URL, or with the given URL when it is no short link (then at
  // once) or the expansion fails. A lookup over the network never blocks the caller.
  virtual void expandShortURL(const platform::Url& url, Completion completion) = 0;
};
