/*
 * Records a crash in one process and explains it in a later one. start() creates the record file,
 * fills gHandler and installs onSignal() and onTerminate(), which hand over to writeRecord() for
 * the raw header, texts, return addresses and memory map. read() checks such a file, parses the
 * saved map and compares it with the reading process's own, so that describeFrame() can ask
 * dladdr() for symbol names. The control calls share ControlState under its mutex; the handlers
 * don't touch it and work from gHandler alone.
 */
#include "platform/system/CrashCapture.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <utility>

#include "platform/core/TemporaryFile.h"

namespace platform {
namespace {

constexpr std::array<char, 8> kMagic = {'K', 'B', 'C', 'R', 'A', 'S', 'H', '1'};
constexpr std::size_t kMaximumSignals = 32;
// Limits the exception's name and message both when they are written and when read() checks their
// lengths.
constexpr std::size_t kMaximumTextBytes = 4096;
constexpr std::size_t kAlternateStackBytes = 64 * 1024;

// The raw record: this header, the label, the exception's mangled type name and message, the
// return addresses, then the text of /proc/self/maps up to the end of the file.
struct RawHeader {
  // The struct is stored as its bytes in memory, so the writing and the reading process must agree
  // on layout, byte order and pointer size.
  std::array<char, 8> magic;
  std::int32_t signal;
  // Signed, so read() has to refuse a negative count before using it as a size.
  std::int32_t frameCount;
  std::int64_t seconds;
  std::int64_t nanoseconds;
  std::uint32_t labelBytes;
  std::uint32_t nameBytes;
  std::uint32_t reasonBytes;
};

// What the signal and terminate handlers reach. Only plain values, set before the handlers are
// installed, are read in a handler; the process has one capture at a time.
struct HandlerState {
  // -1 while no capture runs; writeRecord() then returns at once.
  int recordFd = -1;
  std::array<char, CrashCapture::kMaximumLabelBytes> label{};
  std::size_t labelBytes = 0;
  std::size_t signalCount = 0;
  std::array<int, kMaximumSignals> signals{};
  // Entry i holds what was installed for signals[i] before start(); stopLocked() puts it back.
  std::array<struct sigaction, kMaximumSignals> previousActions{};
  std::terminate_handler previousTerminate = nullptr;
  // Set by the first thread to crash. A later one finds it set and writes nothing, so two records
  // don't mix in one file.
  std::atomic_flag crashing = ATOMIC_FLAG_INIT;
};
HandlerState gHandler;

// Touched outside the handlers only, under the mutex.
struct ControlState {
  std::mutex mutex;
  // Doubles as the running flag: start() sets it as its last step, and stopLocked() does nothing
  // without it.
  std::optional<std::filesystem::path> recordPath;
  std::unique_ptr<char[]> alternateStack;
  stack_t previousAlternateStack{};
  // True only if sigaltstack() accepted the new stack, since only then has the previous one been
  // saved for putting back.
  bool ownsAlternateStack = false;
};
ControlState& control() {
  static ControlState state;
  return state;
}

// Async-signal-safe from here to the end of onSignal.

void writeAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    // Nothing was written before the interruption, so the same bytes are tried again.
    if (written < 0 && errno == EINTR) continue;
    // Any other failure, such as a full disk, gives up silently. If the file ends within the
    // header, the texts or the frames, read() turns it down by its size.
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

void copyMemoryMap(int fd) {
  const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0) return;
  // The map is copied in pieces through the stack: its length isn't known beforehand, and a signal
  // handler may not allocate.
  char buffer[2048];
  for (;;) {
    const ssize_t count = ::read(maps, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    writeAll(fd, buffer, static_cast<std::size_t>(count));
  }
  ::close(maps);
}

// Gives every caught signal its default action, so that a fault while recording, or the signal
// raised again, ends the process instead of entering the handler once more.
void restoreDefaultActions() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < gHandler.signalCount; ++i)
    ::sigaction(gHandler.signals[i], &action, nullptr);
}

// skip: the frames of the handler itself, which say nothing about the crash.
void writeRecord(int signal, const char* name, std::size_t nameBytes, const char* reason,
                 std::size_t reasonBytes, int skip) {
  const int fd = gHandler.recordFd;
  if (fd < 0) return;
  // With a skip of 1, at most 129 frames are requested and the first is dropped, which keeps the
  // stored count within the kMaximumFrames that read() accepts. The 4 extra entries are the room
  // for skip, so it must not exceed 4.
  void* frames[CrashCapture::kMaximumFrames + 4];
  const int total = ::backtrace(frames, CrashCapture::kMaximumFrames + skip);
  // A trace no longer than skip leaves no frames rather than a negative count: a total of 1 with
  // skip 1 stores 0 frames, a total of 20 stores 19.
  const int first = total > skip ? skip : total;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  RawHeader header{};
  header.magic = kMagic;
  header.signal = signal;
  header.frameCount = total - first;
  header.seconds = now.tv_sec;
  header.nanoseconds = now.tv_nsec;
  header.labelBytes = static_cast<std::uint32_t>(gHandler.labelBytes);
  // A mangled name can't be demangled once cut, so one that reaches the limit is dropped whole,
  // while a message is still useful when shortened. At 5000 bytes each, the name is stored with 0
  // bytes and the reason with 4096.
  header.nameBytes = static_cast<std::uint32_t>(nameBytes < kMaximumTextBytes ? nameBytes : 0);
  header.reasonBytes =
      static_cast<std::uint32_t>(reasonBytes < kMaximumTextBytes ? reasonBytes : kMaximumTextBytes);
  // read() walks the file in exactly this order. The map comes last because its length is not in
  // the header.
  writeAll(fd, &header, sizeof header);
  writeAll(fd, gHandler.label.data(), gHandler.labelBytes);
  writeAll(fd, name, header.nameBytes);
  writeAll(fd, reason, header.reasonBytes);
  writeAll(fd, frames + first, sizeof(void*) * static_cast<std::size_t>(header.frameCount));
  copyMemoryMap(fd);
}

void onSignal(int signal, siginfo_t*, void*) {
  // The calls below may change errno, which belongs to the code the signal interrupted.
  const int savedErrno = errno;
  restoreDefaultActions();
  if (!gHandler.crashing.test_and_set()) writeRecord(signal, "", 0, "", 0, 1);
  errno = savedErrno;
  // Blocked while the handler runs: the default action follows as the handler returns.
  ::raise(signal);
}

// The terminate handler runs in ordinary code on the throwing thread: it may allocate.
[[noreturn]] void onTerminate() {
  const std::exception_ptr current = std::current_exception();
  const std::terminate_handler previous = gHandler.previousTerminate;
  if (current) {
    // Can be null for an exception that did not come from C++; the record then has an empty name.
    const std::type_info* type = abi::__cxa_current_exception_type();
    const std::string name = type ? type->name() : "";
    std::string reason;
    try {
      // An exception_ptr gives no access to its object, so it is thrown again to reach what(). A
      // type not derived from std::exception keeps an empty reason, but its name is still
      // recorded.
      std::rethrow_exception(current);
    } catch (const std::exception& exception) {
      reason = exception.what();
    } catch (...) {
    }
    // Done before the process aborts: if SIGABRT is among the caught signals, the abort would
    // otherwise enter onSignal() as well.
    restoreDefaultActions();
    // Signal 0 marks the record as an exception, and read() looks at the name and reason only
    // then.
    if (!gHandler.crashing.test_and_set())
      writeRecord(0, name.data(), name.size(), reason.data(), reason.size(), 1);
  }
  // Without an exception the abort below is recorded as the signal it is.
  if (previous) previous();
  // A terminate handler must not return, so the process ends here if there was no previous handler
  // or that one came back.
  std::abort();
}

// Reading a record.

struct Mapping {
  // The range includes start and excludes end; offset is the place in the file that is mapped at
  // start.
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  std::uintptr_t offset = 0;
  std::string device;
  std::string inode;
  std::string path;
};

std::vector<Mapping> parseMaps(std::istream& in) {
  std::vector<Mapping> mappings;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string range;
    std::string permissions;
    std::string offset;
    Mapping mapping;
    fields >> range >> permissions >> offset >> mapping.device >> mapping.inode;
    // The path takes the rest of the line, since it may contain spaces.
    std::getline(fields >> std::ws, mapping.path);
    const auto dash = range.find('-');
    if (dash == std::string::npos || mapping.path.empty() || mapping.path.front() != '/') continue;
    mapping.start = std::strtoull(range.substr(0, dash).c_str(), nullptr, 16);
    mapping.end = std::strtoull(range.substr(dash + 1).c_str(), nullptr, 16);
    mapping.offset = std::strtoull(offset.c_str(), nullptr, 16);
    mappings.push_back(std::move(mapping));
  }
  return mappings;
}

// Where each file's offset 0 lies in memory, by "<device> <inode> <path>".
std::map<std::string, std::uintptr_t> loadBases(const std::vector<Mapping>& mappings) {
  std::map<std::string, std::uintptr_t> bases;
  for (const auto& mapping : mappings) {
    // Device and inode are part of the key, so that a different file now found under the same path
    // isn't taken for the one that crashed.
    const std::string key = mapping.device + " " + mapping.inode + " " + mapping.path;
    // A segment at 0x7000 with offset 0x1000 gives the base 0x6000. Where the segments of one file
    // give different bases, the lowest is kept.
    const std::uintptr_t base = mapping.start - mapping.offset;
    const auto found = bases.find(key);
    if (found == bases.end() || base < found->second) bases[key] = base;
  }
  return bases;
}

std::string demangled(const char* name) {
  int status = 0;
  // __cxa_demangle() returns memory from malloc(), hence std::free. A name it can't demangle, such
  // as that of a plain C function, is returned unchanged.
  const std::unique_ptr<char, decltype(&std::free)> text(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && text ? std::string(text.get()) : std::string(name);
}

std::string hex(std::uintptr_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%" PRIxPTR, value);
  return text;
}

// Names a frame of the crashed process by finding the same file mapped into this one.
std::string describeFrame(std::uintptr_t address, const std::vector<Mapping>& crashed,
                          const std::map<std::string, std::uintptr_t>& crashedBases,
                          const std::map<std::string, std::uintptr_t>& currentBases) {
  const std::string where = " [" + hex(address) + "]";
  for (const auto& mapping : crashed) {
    if (address < mapping.start || address >= mapping.end) continue;
    const std::string key = mapping.device + " " + mapping.inode + " " + mapping.path;
    // The libraries may lie elsewhere in this process, so the address is first made relative to
    // its file. With a crashed base of 0x6000, 0x6500 becomes 0x500, and with a current base of
    // 0x9000 the lookup below goes to 0x9500. The key is present because crashedBases is built
    // from the same mappings.
    const std::uintptr_t inModule = address - crashedBases.at(key);
    if (const auto current = currentBases.find(key); current != currentBases.end()) {
      Dl_info info{};
      const auto here = reinterpret_cast<const void*>(current->second + inModule);
      // dladdr() can find the module yet no symbol, as for a static function. That case, and a
      // file not mapped here, fall through to the plain module offset.
      if (::dladdr(here, &info) != 0 && info.dli_sname && info.dli_saddr)
        return mapping.path + "(" + demangled(info.dli_sname) + "+" +
               hex(reinterpret_cast<std::uintptr_t>(here) -
                   reinterpret_cast<std::uintptr_t>(info.dli_saddr)) +
               ")" + where;
    }
    return mapping.path + "(+" + hex(inModule) + ")" + where;
  }
  return "???" + where;
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<pid_t> recordProcess(const std::filesystem::path& path) {
  const std::string stem = path.stem().string();
  pid_t pid = 0;
  // Parsing stops at the first character that is no digit, so the stem "1234-5678" gives 1234.
  const auto [end, error] = std::from_chars(stem.data(), stem.data() + stem.size(), pid);
  // Zero and negative numbers are refused because kill() would take them for process groups.
  if (error != std::errc() || end == stem.data() || pid <= 0) return std::nullopt;
  return pid;
}

void installAlternateStack(ControlState& state) {
  state.alternateStack = std::make_unique<char[]>(kAlternateStackBytes);
  stack_t stack{};
  stack.ss_sp = state.alternateStack.get();
  stack.ss_size = kAlternateStackBytes;
  // sigaltstack() concerns the calling thread alone. If it fails, start() installs the handlers
  // without SA_ONSTACK.
  state.ownsAlternateStack = ::sigaltstack(&stack, &state.previousAlternateStack) == 0;
}

void removeAlternateStack(ControlState& state) {
  if (state.ownsAlternateStack) ::sigaltstack(&state.previousAlternateStack, nullptr);
  state.ownsAlternateStack = false;
  // The memory is kept until the next start, in case a handler still runs on it.
}

void stopLocked(ControlState& state) {
  if (!state.recordPath) return;
  // The handlers are put back before the descriptor is closed, so a crash after that goes to the
  // previous handlers and not to one with nowhere to write.
  for (std::size_t i = 0; i < gHandler.signalCount; ++i)
    ::sigaction(gHandler.signals[i], &gHandler.previousActions[i], nullptr);
  std::set_terminate(gHandler.previousTerminate);
  gHandler.signalCount = 0;
  removeAlternateStack(state);
  ::close(std::exchange(gHandler.recordFd, -1));
  std::error_code error;
  // A record with content is kept for a later read(). If the size can't be determined, file_size()
  // returns the largest value instead of 0, and the file stays.
  if (std::filesystem::file_size(*state.recordPath, error) == 0)
    std::filesystem::remove(*state.recordPath, error);
  state.recordPath.reset();
}

}  // namespace

std::optional<Error> CrashCapture::start(const std::filesystem::path& directory,
                                         const std::vector<int>& signals, std::string_view label) {
  auto& state = control();
  const std::lock_guard lock(state.mutex);
  // Comes before the checks, so a start that fails leaves no earlier capture running.
  stopLocked(state);
  if (signals.size() > kMaximumSignals)
    return Error::make(TemporaryFile::kErrorDomain, EINVAL, "Too many signals to catch.");
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // The process number comes first because recordProcess() reads it from there; the time in
  // nanoseconds tells several captures of one process apart.
  const auto path = directory / (std::to_string(::getpid()) + "-" +
                                 std::to_string(now.tv_sec * 1000000000LL + now.tv_nsec) + "." +
                                 kRecordExtension);
  // O_EXCL makes the call fail on an existing file, so an earlier record isn't overwritten.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    // Saved at once, as building the message may change errno.
    const int code = errno;
    return Error::make(TemporaryFile::kErrorDomain, code,
                       "Cannot create " + path.string() + ": " + std::strerror(code));
  }
  // The first call may load the unwinder, which a signal handler must not do.
  void* warmUp[2];
  ::backtrace(warmUp, 2);

  gHandler.recordFd = fd;
  // A label of 300 bytes is cut to 255; the array has no terminator, so the length always goes
  // with it.
  gHandler.labelBytes = std::min(label.size(), gHandler.label.size());
  std::copy_n(label.begin(), gHandler.labelBytes, gHandler.label.begin());
  gHandler.crashing.clear();
  gHandler.signalCount = signals.size();
  std::copy(signals.begin(), signals.end(), gHandler.signals.begin());
  installAlternateStack(state);
  struct sigaction action {};
  action.sa_sigaction = onSignal;
  action.sa_flags = SA_SIGINFO | (state.ownsAlternateStack ? SA_ONSTACK : 0);
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < signals.size(); ++i)
    ::sigaction(signals[i], &action, &gHandler.previousActions[i]);
  gHandler.previousTerminate = std::set_terminate(onTerminate);
  state.recordPath = path;
  return std::nullopt;
}

void CrashCapture::stop() {
  auto& state = control();
  const std::lock_guard lock(state.mutex);
  stopLocked(state);
}

bool CrashCapture::isRunning() {
  auto& state = control();
  const std::lock_guard lock(state.mutex);
  return state.recordPath.has_value();
}

std::optional<std::filesystem::path> CrashCapture::recordPath() {
  auto& state = control();
  const std::lock_guard lock(state.mutex);
  return state.recordPath;
}

bool CrashCapture::isFinishedRecord(const std::filesystem::path& path) {
  if (path.extension() != std::string(".") + kRecordExtension) return false;
  if (recordPath() == path) return false;
  const auto pid = recordProcess(path);
  // Without a usable process number there is no process to ask about, and the file counts as
  // finished.
  if (!pid) return true;
  // Signal 0 only tests whether the process exists. Failing with EPERM means that it does but
  // belongs to another user, so only ESRCH counts as ended.
  return ::kill(*pid, 0) != 0 && errno == ESRCH;
}

std::optional<CrashRecord> CrashCapture::read(const std::filesystem::path& path) {
  const auto bytes = readFile(path);
  RawHeader header{};
  if (!bytes || bytes->size() < sizeof header) return std::nullopt;
  std::memcpy(&header, bytes->data(), sizeof header);
  // A negative count becomes 0 here, as the cast would turn it into a huge size before the check
  // below refuses it.
  const std::size_t frameBytes =
      sizeof(std::uintptr_t) * static_cast<std::size_t>(std::max(header.frameCount, 0));
  const std::size_t fixedBytes =
      sizeof header + header.labelBytes + header.nameBytes + header.reasonBytes;
  // The copies further down rely on these limits: once they hold, the header, texts and frames all
  // lie within the bytes read.
  if (header.magic != kMagic || header.frameCount < 0 || header.frameCount > kMaximumFrames ||
      header.labelBytes > kMaximumLabelBytes || header.nameBytes > kMaximumTextBytes ||
      header.reasonBytes > kMaximumTextBytes || bytes->size() < fixedBytes + frameBytes)
    return std::nullopt;

  CrashRecord record;
  record.time = static_cast<double>(header.seconds) + static_cast<double>(header.nanoseconds) / 1e9;
  record.signal = header.signal;
  const char* cursor = bytes->data() + sizeof header;
  record.label.assign(cursor, header.labelBytes);
  cursor += header.labelBytes;
  if (header.signal == 0) {
    const std::string mangled(cursor, header.nameBytes);
    record.exceptionName = mangled.empty() ? std::string() : demangled(mangled.c_str());
    record.exceptionReason.assign(cursor + header.nameBytes, header.reasonBytes);
  }
  // Moves past both texts for a signal as well, whatever their lengths.
  cursor += header.nameBytes + header.reasonBytes;
  std::vector<std::uintptr_t> frames(static_cast<std::size_t>(header.frameCount));
  // Copied rather than read in place, because the texts before them can leave the addresses
  // unaligned.
  std::memcpy(frames.data(), cursor, frameBytes);
  cursor += frameBytes;

  std::istringstream crashedMaps(std::string(cursor, bytes->data() + bytes->size()));
  const auto crashed = parseMaps(crashedMaps);
  std::ifstream currentMaps("/proc/self/maps");
  const auto crashedBases = loadBases(crashed);
  const auto currentBases = loadBases(parseMaps(currentMaps));
  for (const auto address : frames)
    record.callStack.push_back(describeFrame(address, crashed, crashedBases, currentBases));
  return record;
}

std::string CrashCapture::signalDescription(int signal) {
  // glibc returns null for a number it has no description for.
  if (const char* text = ::sigdescr_np(signal)) return text;
  return "Unknown signal " + std::to_string(signal);
}

}  // namespace platform
