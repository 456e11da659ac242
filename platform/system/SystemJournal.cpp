/*
 * Builds each log entry in memory as a run of named fields and sends it as a single datagram on a
 * socket opened once by the constructor. The socket is never connected; send gives the address
 * each time, so a journal that starts later is reached without reopening anything. Failures come
 * back as false and are not retried, apart from interrupted calls.
 */
#include "platform/system/SystemJournal.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/core/ProcessInfo.h"
#include "platform/core/SharedInstance.h"

namespace platform {
namespace {

SharedInstance<SystemJournal>& sharedJournal() {
  static SharedInstance<SystemJournal> instance;
  return instance;
}

// "NAME=value\n"; a value holding a line break goes as "NAME\n", its length in 64 bits
// (little-endian), the bytes and "\n".
void appendField(std::string& entry, std::string_view name, std::string_view value) {
  entry += name;
  if (value.find('\n') == std::string_view::npos) {
    entry += '=';
  } else {
    entry += '\n';
    // Writes the lowest byte first: a value of 3 bytes gives 03 and seven zero bytes. With its
    // length stated, a line break inside the value can't end the field early.
    for (std::uint64_t size = value.size(), i = 0; i < 8; ++i, size >>= 8)
      entry += static_cast<char>(size & 0xFF);
  }
  entry += value;
  entry += '\n';
}

}  // namespace

std::shared_ptr<SystemJournal> SystemJournal::shared() {
  return sharedJournal().get([] {
    return std::make_shared<SystemJournal>(kDefaultSocketPath,
                                           ProcessInfo::processName().value_or("kestrelbox"));
  });
}

void SystemJournal::setShared(std::shared_ptr<SystemJournal> journal) {
  sharedJournal().set(std::move(journal));
}

SystemJournal::SystemJournal(std::string socketPath, std::string identifier)
    : socketPath_(std::move(socketPath)),
      identifier_(std::move(identifier)),
      socket_(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}

bool SystemJournal::send(int priority, std::string_view message) const {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path as long as sun_path is refused too, because the copy below includes the terminating
  // NUL.
  if (!socket_.valid() || socketPath_.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
  std::string entry;
  appendField(entry, "PRIORITY", std::to_string(std::clamp(priority, 0, 7)));
  appendField(entry, "SYSLOG_IDENTIFIER", identifier_);
  appendField(entry, "MESSAGE", message);
  for (;;) {
    // MSG_DONTWAIT makes a full queue fail at once instead of holding up the caller.
    const ssize_t sent =
        ::sendto(socket_.get(), entry.data(), entry.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (sent < 0 && errno == EINTR) continue;
    return sent == static_cast<ssize_t>(entry.size());
  }
}

}  // namespace platform
