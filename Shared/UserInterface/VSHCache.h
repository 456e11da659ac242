#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A cache of objects by key. Objects are kept as std::any; an empty one means "none".
class VSHCache {
 public:
  virtual ~VSHCache() = default;
  virtual void flush() = 0;
  virtual std::any objectForKey(const std::string& key) = 0;
  virtual void setObject(std::any object, const std::string& key) = 0;
  virtual void removeObjectForKey(const std::string& key) = 0;
  virtual void removeAllObjects() = 0;
  virtual std::vector<std::string> allKeys() const = 0;
  virtual std::uint32_t cacheSize() const = 0;
  virtual std::size_t count() const = 0;
};
