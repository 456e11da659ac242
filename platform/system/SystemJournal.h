#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/UniqueFd.h"

namespace platform {

// The system's journal, written over its datagram socket: each entry one datagram of fields
// (priority, the program's name, the message). Nothing is read back.
class SystemJournal {
 public:
  static constexpr const char* kDefaultSocketPath = "/run/systemd/journal/socket";

  // The journal at kDefaultSocketPath, entries named after this process.
  static std::shared_ptr<SystemJournal> shared();
  // Replaces the process-wide journal (tests); null returns to the default one.
  static void setShared(std::shared_ptr<SystemJournal> journal);

  SystemJournal(std::string socketPath, std::string identifier);
  SystemJournal(const SystemJournal&) = delete;
  SystemJournal& operator=(const SystemJournal&) = delete;

  // Whether the journal took the entry: false where no journal listens at the socket, or it
  // refuses the entry (too large, or its queue is full). priority counts as syslog does, 0
  // (emergency) to 7.
  bool send(int priority, std::string_view message) const;

 private:
  const std::string socketPath_;
  const std::string identifier_;
  const UniqueFd socket_;
};

}  // namespace platform
