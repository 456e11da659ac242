#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Error.h"

namespace platform {

// What a crashed process left behind, read by a later process.
struct CrashRecord {
  // The text given to start().
  std::string label;
  // Seconds since 1970.
  double time = 0;
  // The signal number; 0 for an uncaught exception.
  int signal = 0;
  // The exception's type (demangled) and its message; empty for a signal.
  std::string exceptionName;
  std::string exceptionReason;
  // One line per frame, innermost first: "<module>(<symbol>+0x<offset>) [0x<address>]", or
  // "<module>(+0x<offset in module>) [0x<address>]" when the symbol can't be named.
  std::vector<std::string> callStack;

  bool operator==(const CrashRecord&) const = default;
};

// Catches this process's fatal signals and uncaught exceptions. The record file is opened when
// capture starts, so the signal handler makes only async-signal-safe calls: it writes the raw
// return addresses and the process's memory map to that descriptor and lets the signal take
// its default action. Naming the frames is left to a later process (read()), which resolves
// them against the same binaries. The handler runs on an alternate signal stack, so that a
// stack overflow is recorded too: start() gives the calling thread one, and the platform's own
// threads have theirs (platform::startThread).
class CrashCapture {
 public:
  CrashCapture() = delete;

  // Record files end in this extension.
  static constexpr const char* kRecordExtension = "capture";
  static constexpr int kMaximumFrames = 128;

  static constexpr std::size_t kMaximumLabelBytes = 255;

  // Opens a new record "<directory>/<pid>-<n>.capture" (mode 0600, empty until a crash) and
  // installs the handler for each signal and the terminate handler. The label (such as the
  // program's version) is kept with the record, cut to kMaximumLabelBytes. A second start first
  // stops the first.
  static std::optional<Error> start(const std::filesystem::path& directory,
                                    const std::vector<int>& signals, std::string_view label = {});
  // Puts back the actions and terminate handler found at start and removes the empty record.
  static void stop();
  static bool isRunning();
  // This process's record file while capture runs.
  static std::optional<std::filesystem::path> recordPath();

  // Whether the file is a record left by a process that has ended: false for this process's
  // record and for those of processes still running.
  static bool isFinishedRecord(const std::filesystem::path& path);
  // The crash in a finished record; empty when the process ended without one (an empty file)
  // or the file is not a record.
  static std::optional<CrashRecord> read(const std::filesystem::path& path);

  // The system's description of the signal ("Segmentation fault").
  static std::string signalDescription(int signal);
};

}  // namespace platform
