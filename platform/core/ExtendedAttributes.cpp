/*
 * Wraps the Linux xattr calls, putting "user." before each name ("tag" is kept as "user.tag") and
 * handing failures of changes back as errno values.
 */
#include "platform/core/ExtendedAttributes.h"

#include <sys/xattr.h>

#include <cerrno>

namespace platform {

namespace {

std::string userName(const std::string& name) {
  return "user." + name;
}

}  // namespace

bool ExtendedAttributes::has(const std::string& path, const std::string& name) {
  // Size 0 asks only for the value's length, so an attribute with an empty value answers 0 and
  // still counts as present.
  return ::getxattr(path.c_str(), userName(name).c_str(), nullptr, 0) >= 0;
}

int ExtendedAttributes::set(const std::string& path, const std::string& name,
                            std::string_view value) {
  const int rc = ::setxattr(path.c_str(), userName(name).c_str(), value.data(), value.size(), 0);
  return rc == 0 ? 0 : errno;
}

int ExtendedAttributes::remove(const std::string& path, const std::string& name) {
  return ::removexattr(path.c_str(), userName(name).c_str()) == 0 ? 0 : errno;
}

bool ExtendedAttributes::isUnsupported(int error) {
  return error == ENOTSUP || error == EOPNOTSUPP;
}

bool ExtendedAttributes::isMissing(int error) {
  return error == ENODATA;
}

}  // namespace platform
