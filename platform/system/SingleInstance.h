#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Error.h"

namespace platform {

// One running instance of an application per user. The first to claim holds a lock and
// listens on a socket in a private directory; a later start (the desktop opening one of the
// application's URLs) hands its URLs to the running instance over that socket and ends. URLs
// beyond what one hand-over carries go in further hand-overs, each sent once the running
// instance has taken the one before.
class SingleInstance {
 public:
  // Called on the claiming thread's run loop with the URLs of each hand-over (possibly none:
  // a plain second start).
  using HandOverHandler = std::function<void(const std::vector<std::string>& urls)>;

  static constexpr const char* kErrorDomain = "SingleInstanceErrorDomain";
  // Longest URL list one hand-over carries, each URL with a line break: beyond what one argument
  // of a command line holds (128 KiB), so that a start hands over whatever URL it was given.
  static constexpr std::size_t kMaximumHandOverBytes = 256 * 1024;

  // "$XDG_RUNTIME_DIR/kestrelbox"; empty when the variable is not set.
  static std::string defaultDirectory();

  struct Claim {
    // This process is now the running instance while it holds the object.
    std::shared_ptr<SingleInstance> instance;
    // Another instance runs and took the URLs (those not listed below).
    bool handedOver = false;
    // The URLs it did not get: each holding a line break or a NUL character, or longer than a
    // hand-over carries, and those left when it stopped taking hand-overs.
    std::vector<std::string> notHandedOver;
  };
  // Becomes the running instance or hands the URLs to it; neither, with an error, when the
  // directory or the id can't be used (an id is letters, digits, ".", "-" and "_") or the
  // running instance takes no hand-over. Empty URLs are skipped.
  static Claim claim(const std::string& applicationId, const std::vector<std::string>& urls,
                     HandOverHandler handler, const std::string& directory,
                     std::optional<Error>* error = nullptr);

  // Stops listening and gives up the claim.
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  struct State;
  struct Private;
  SingleInstance(Private, std::shared_ptr<State> state);

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform
