/*
 * Lets one process per application id run and passes the URLs of later starts to it. claim takes a
 * file lock: the winner listens on a Unix socket, and a loser connects to that socket and sends
 * its URLs through handOver. A message is a list of lines ended by closing the sending side, so
 * each group of URLs needs its own connection. In the running instance, State accepts connections
 * on the run loop of the thread that called claim, collects the bytes and calls the handler once a
 * message is complete.
 */
#include "platform/system/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/core/RunLoop.h"
#include "platform/core/UniqueFd.h"

namespace platform {

struct SingleInstance::Private {};

namespace {

enum InstanceErrorCode { kInvalidId = 1, kUnusableDirectory = 2, kSocketFailed = 3 };

// How long a later start keeps trying to reach a running instance that is still setting up.
constexpr int kConnectAttempts = 40;
// Together with the 40 attempts this gives a starting instance about 2 seconds.
constexpr int kConnectRetryMilliseconds = 50;
// How long a later start waits for the running instance to take one of several hand-overs.
constexpr int kTakeMilliseconds = 5000;

Error instanceFailure(InstanceErrorCode code, const std::string& description) {
  return Error::make(SingleInstance::kErrorDomain, code, description);
}

// The id becomes part of file names in the runtime directory, so slashes and a leading dot are
// refused.
bool isValidId(const std::string& id) {
  return !id.empty() && id.size() <= 64 && id.front() != '.' &&
         std::all_of(id.begin(), id.end(), [](unsigned char c) {
           return std::isalnum(c) || c == '.' || c == '-' || c == '_';
         });
}

// The directory, made when missing; only when this user alone may enter it.
bool isPrivateDirectory(const std::string& directory) {
  // Makes only the last path component, and a directory that already exists goes on to the same
  // checks. lstat does not follow a symbolic link, so a link in its place fails. Mode 0700 passes;
  // 0750 leaves 050 under the mask and fails.
  if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  return ::lstat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

std::optional<sockaddr_un> socketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its terminating NUL, so one that fills sun_path exactly is already too
  // long.
  if (path.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

bool sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a peer that has closed an error here, where SIGPIPE would by default end
    // the program. A send may take part of the bytes, hence the loop.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The URLs in groups that each fit one hand-over (one empty group for none); those that fit
// none go to *left.
std::vector<std::vector<std::string>> handOverGroups(const std::vector<std::string>& urls,
                                                     std::vector<std::string>* left) {
  // Starting with one group means that a start without URLs still makes a connection, and the
  // running instance's handler is called with an empty list.
  std::vector<std::vector<std::string>> groups(1);
  std::size_t groupBytes = 0;
  for (const auto& url : urls) {
    if (url.empty()) continue;
    // A line break would split the URL in two at the receiver. The explicit length 2 keeps the NUL
    // in the search set.
    if (url.find_first_of(std::string_view("\n\0", 2)) != std::string::npos ||
        url.size() + 1 > SingleInstance::kMaximumHandOverBytes) {
      left->push_back(url);
      continue;
    }
    // The 1 is the line break that handOverMessage adds. With a limit of 10, URLs of 4, 4 and 3
    // bytes cost 5, 5 and 4: the first two fill a group and the third starts another.
    if (groupBytes + url.size() + 1 > SingleInstance::kMaximumHandOverBytes) {
      groups.emplace_back();
      groupBytes = 0;
    }
    groups.back().push_back(url);
    groupBytes += url.size() + 1;
  }
  return groups;
}

std::string handOverMessage(const std::vector<std::string>& urls) {
  std::string message;
  for (const auto& url : urls) message += url + "\n";
  return message;
}

// Whether the running instance closed the connection, having read all of it, within the time.
bool awaitClose(int fd) {
  ::shutdown(fd, SHUT_WR);
  // Shutting down the sending side lets the receiver see the end of the message while this side
  // can still wait for its close.
  pollfd entry{fd, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&entry, 1, kTakeMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char byte;
    const ssize_t n = ::recv(fd, &byte, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero is an orderly close; an error such as a reset, or an unexpected byte, counts as not
    // taken.
    return n == 0;
  }
}

std::vector<std::string> handedOverUrls(const std::string& message) {
  std::vector<std::string> urls;
  std::size_t start = 0;
  // Text after the last line break is dropped, and empty lines are skipped: "a\n\nb" gives just
  // "a".
  for (std::size_t end; (end = message.find('\n', start)) != std::string::npos; start = end + 1)
    if (end > start) urls.push_back(message.substr(start, end - start));
  return urls;
}

// Connects to the running instance, waiting a little while it is still starting to listen.
UniqueFd connectToRunning(const sockaddr_un& address) {
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    // A new socket for each attempt, as the state of one whose connect failed is not specified.
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) return {};
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
      return fd;
    // No socket file yet, or one that a dead instance left without a listener, can change while
    // the lock's holder sets up; other errors end the attempts.
    if (errno != ECONNREFUSED && errno != ENOENT) return {};
    ::poll(nullptr, 0, kConnectRetryMilliseconds);
  }
  return {};
}

// Sends the URLs to the running instance, in as many hand-overs as they need.
SingleInstance::Claim handOver(const sockaddr_un& address, const std::vector<std::string>& urls,
                               std::optional<Error>* error) {
  SingleInstance::Claim claim;
  const auto groups = handOverGroups(urls, &claim.notHandedOver);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const UniqueFd running = connectToRunning(address);
    const bool last = i + 1 == groups.size();
    // State::read closes a connection and calls the handler in one step, so waiting for the close
    // keeps the groups in order. The last group has none after it and counts as handed over once
    // it is sent.
    if (running.valid() && sendAll(running.get(), handOverMessage(groups[i])) &&
        (last || awaitClose(running.get()))) {
      claim.handedOver = true;
      continue;
    }
    // The group whose delivery is unknown counts as not delivered, as do those after it.
    for (std::size_t rest = i; rest < groups.size(); ++rest)
      claim.notHandedOver.insert(claim.notHandedOver.end(), groups[rest].begin(),
                                 groups[rest].end());
    break;
  }
  // When an earlier group went through, the failure shows only in notHandedOver and the error
  // stays unset.
  if (!claim.handedOver && error)
    *error = instanceFailure(kSocketFailed, "The running instance cannot be reached");
  return claim;
}

}  // namespace

// What the running instance keeps while it holds its claim. The watch callbacks hold weak
// pointers, so they neither keep the state alive nor use it after its end.
struct SingleInstance::State : std::enable_shared_from_this<State> {
  struct Connection {
    UniqueFd fd;
    FdWatchHandle watch;
    std::string received;
  };

  // Declared first and so destroyed last: the lock is held until the socket is closed and its path
  // removed.
  UniqueFd lock;
  UniqueFd listener;
  // Empty until the socket is in its final place, so that a failed claim does not unlink that
  // path.
  std::string socketPath;
  FdWatchHandle listenWatch;
  // By descriptor number, which stays unique because an entry owns its descriptor until it is
  // erased.
  std::map<int, Connection> connections;
  HandOverHandler handler;

  ~State() {
    listenWatch.cancel();
    for (auto& [fd, connection] : connections) connection.watch.cancel();
    // Runs while the lock is still held, so the path cannot yet belong to a following instance.
    if (!socketPath.empty()) ::unlink(socketPath.c_str());
  }

  void listen() {
    // Needs a shared_ptr to own the state already; in a constructor the weak pointer would be
    // empty and no connection accepted.
    const std::weak_ptr<State> weak = weak_from_this();
    listenWatch = RunLoop::current().watchFd(listener.get(), kFdRead, [weak](unsigned) {
      if (const auto state = weak.lock()) state->accept();
    });
  }

  void accept() {
    UniqueFd fd(::accept4(listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd.valid()) return;
    ucred peer{};
    socklen_t length = sizeof peer;
    // The kernel supplies the peer's user id, so it does not depend on what the peer sends. For
    // another user the descriptor is closed on return.
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        peer.uid != ::getuid()) {
      return;
    }
    const int key = fd.get();
    const std::weak_ptr<State> weak = weak_from_this();
    Connection& connection = connections[key];
    connection.fd = std::move(fd);
    connection.watch = RunLoop::current().watchFd(key, kFdRead, [weak, key](unsigned) {
      if (const auto state = weak.lock()) state->read(key);
    });
  }

  void read(int key) {
    const auto found = connections.find(key);
    if (found == connections.end()) return;
    Connection& connection = found->second;
    char buffer[4096];
    const ssize_t n = ::recv(key, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n > 0) {
      connection.received.append(buffer, static_cast<std::size_t>(n));
      // The same limit that handOverGroups keeps, line breaks included; a longer message is
      // dropped without a call to the handler.
      if (connection.received.size() > kMaximumHandOverBytes) close(found);
      return;
    }
    // Moved out before close erases the connection that holds it. After a receive error the part
    // that arrived is discarded.
    const std::string message = n == 0 ? std::move(connection.received) : std::string();
    const bool complete = n == 0;
    close(found);
    if (complete && handler) {
      const HandOverHandler call = handler;
      call(handedOverUrls(message));
    }
  }

  void close(std::map<int, Connection>::iterator connection) {
    // The watch ends before erasing closes the descriptor, whose number the system may give out
    // again at once. The iterator is invalid afterwards.
    connection->second.watch.cancel();
    connections.erase(connection);
  }
};

SingleInstance::SingleInstance(Private, std::shared_ptr<State> state) : state_(std::move(state)) {}

SingleInstance::~SingleInstance() = default;

std::string SingleInstance::defaultDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime ? std::string(runtime) + "/kestrelbox" : std::string();
}

SingleInstance::Claim SingleInstance::claim(const std::string& applicationId,
                                            const std::vector<std::string>& urls,
                                            HandOverHandler handler, const std::string& directory,
                                            std::optional<Error>* error) {
  const auto fail = [&](InstanceErrorCode code, const std::string& description) {
    if (error) *error = instanceFailure(code, description);
    return Claim{};
  };
  if (!isValidId(applicationId)) return fail(kInvalidId, "Invalid application id");
  if (directory.empty() || !isPrivateDirectory(directory))
    return fail(kUnusableDirectory, "No private runtime directory");
  const std::string base = directory + "/" + applicationId;
  const auto address = socketAddress(base + ".socket");
  // The process id keeps this name apart from the final one. It is the longer of the two paths, so
  // it can be too long where the other fits.
  const auto bindAddress = socketAddress(base + ".socket." + std::to_string(::getpid()));
  if (!address || !bindAddress) return fail(kUnusableDirectory, "Runtime directory path too long");

  UniqueFd lock(::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!lock.valid()) return fail(kUnusableDirectory, "Cannot open the instance lock");
  // The kernel drops the lock when its holder ends, even by a crash, so the lock file itself may
  // stay behind. EWOULDBLOCK means another process holds it, and this start becomes a later one.
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return fail(kUnusableDirectory, "Cannot take the instance lock");
    return handOver(*address, urls, error);
  }

  // Listen under a name of our own, then move it into place, so that a later start never
  // reaches a socket that does not listen yet (a crashed instance's socket is replaced).
  auto state = std::make_shared<State>();
  state->lock = std::move(lock);
  state->listener = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  ::unlink(bindAddress->sun_path);
  // The order matters: listen must succeed before rename puts the socket under the name that later
  // starts connect to.
  if (!state->listener.valid() ||
      ::bind(state->listener.get(), reinterpret_cast<const sockaddr*>(&*bindAddress),
             sizeof *bindAddress) != 0 ||
      ::listen(state->listener.get(), 8) != 0 ||
      ::rename(bindAddress->sun_path, address->sun_path) != 0) {
    ::unlink(bindAddress->sun_path);
    return fail(kSocketFailed, "Cannot listen for later starts");
  }
  state->socketPath = address->sun_path;
  state->handler = std::move(handler);
  state->listen();
  // The first instance gets none of its own URLs through the handler; the claim reports nothing
  // handed over and nothing left.
  return Claim{std::make_shared<SingleInstance>(Private{}, std::move(state)), false, {}};
}

}  // namespace platform
