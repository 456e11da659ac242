/*
 * Hands a message to the desktop's mail program by running a command with the message as its
 * arguments. compose finds the command on PATH, writes attachments to private files whose paths go
 * on the command line, spawns the command with the user's own environment and then watches for its
 * exit. The exit status alone decides the result: zero means handed over, not that the mail was
 * sent. Attachment files stay behind after the command ends and are cleared by a later message
 * that has attachments.
 */
#include "platform/system/XdgMailComposer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/core/RunLoop.h"
#include "platform/core/UniqueFd.h"
#include "platform/core/Url.h"

namespace platform {
namespace {

constexpr const char* kCommand = "xdg-email";
// The age at which a folder may go, which leaves the mail program time to read the files after the
// command itself has ended.
constexpr auto kAttachmentLifetime = std::chrono::hours(24);

// The command's path on PATH, empty when it is not there.
std::optional<std::string> commandPath() {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::string_view dirs(path);
  while (!dirs.empty()) {
    const auto end = dirs.find(':');
    const std::string dir(dirs.substr(0, end));
    dirs = end == std::string_view::npos ? std::string_view() : dirs.substr(end + 1);
    // Empty and relative entries are skipped, so the current directory never decides what runs:
    // "/usr/local/bin::bin:/usr/bin" tries only the first and last.
    if (dir.empty() || dir.front() != '/') continue;
    const std::string candidate = dir + "/" + kCommand;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

// Makes the name a single path component: "a/b.pdf" becomes "a_b.pdf", while "..", which would
// point at the parent folder, becomes "attachment". Bytes above 0x7f pass through, so UTF-8 names
// survive.
std::string safeFileName(const std::string& name) {
  std::string safe;
  for (const char c : name)
    safe += (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '_' : c;
  if (safe.empty() || safe == "." || safe == "..") return "attachment";
  return safe;
}

bool writePrivateFile(const std::string& path, const std::vector<std::uint8_t>& data) {
  // O_EXCL makes an existing file an error instead of overwriting it, and mode 0600 keeps the
  // content to the user.
  const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd.valid()) return false;
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd.get(), data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // write may take fewer bytes than asked, so the next round goes on from where this one
    // stopped.
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void removeOldFolders(const std::string& directory) {
  std::error_code error;
  const auto now = std::filesystem::file_time_type::clock::now();
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    // Only names starting with "mail-", as arguments() creates them, are candidates; anything else
    // in the directory is left alone.
    if (entry.path().filename().string().rfind("mail-", 0) != 0) continue;
    const auto written = entry.last_write_time(error);
    if (!error && now - written > kAttachmentLifetime) std::filesystem::remove_all(entry, error);
  }
}

// Recipients as one mailto URL, so that no address is ever read as an option of the command.
std::string mailtoUrl(const std::vector<std::string>& recipients) {
  std::string url = "mailto:";
  for (std::size_t i = 0; i < recipients.size(); ++i) {
    if (i > 0) url += ",";
    url += Url::percentEncode(recipients[i], "@");
  }
  return url;
}

// Reports the command's exit on the run loop and reaps it.
void watchExit(pid_t pid, MailComposer::Completion completion) {
  // A pidfd becomes readable when the process ends, so the run loop can wait for the exit without
  // a SIGCHLD handler. The callback shares ownership of the descriptor to keep it open while
  // watched.
  auto pidFd = std::make_shared<UniqueFd>(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (!pidFd->valid()) {
    // Without a pidfd this waits here until the command ends, and completion then runs before
    // compose returns.
    int status = 0;
    ::waitpid(pid, &status, 0);
    completion(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? MailComposeResult::kHandedOver
                                                             : MailComposeResult::kFailed);
    return;
  }
  // The handle sits in shared storage because the callback, created before watchFd returns it,
  // must be able to cancel it later.
  auto watch = std::make_shared<FdWatchHandle>();
  *watch =
      RunLoop::current().watchFd(pidFd->get(), kFdRead, [pid, pidFd, watch, completion](unsigned) {
        int status = 0;
        // WNOHANG keeps the run loop from blocking; if the process can't be reaped yet, the watch
        // stays for another event.
        if (::waitpid(pid, &status, WNOHANG) != pid) return;
        watch->cancel();
        *watch = FdWatchHandle();  // the callback held its own handle; let both go
        completion(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? MailComposeResult::kHandedOver
                                                                 : MailComposeResult::kFailed);
      });
}

}  // namespace

std::string XdgMailComposer::defaultAttachmentDirectory() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
    return std::string(cache) + "/kestrelbox/mail";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.cache/kestrelbox/mail";
  return {};
}

XdgMailComposer::XdgMailComposer(std::string attachmentDirectory,
                                 const UserEnvironment& environment)
    : attachmentDirectory_(std::move(attachmentDirectory)), environment_(environment) {}

bool XdgMailComposer::canSendMail() {
  return commandPath().has_value();
}

// Prepares the files as well as the list, so each call with attachments creates a new folder.
// Gives nothing when there is no directory to use or a file can't be written, so that no message
// goes out lacking an attachment.
std::optional<std::vector<std::string>> XdgMailComposer::arguments(const MailMessage& message) {
  std::vector<std::string> arguments{"--utf8", "--subject", message.subject, "--body",
                                     message.body};
  if (!message.attachments.empty()) {
    if (attachmentDirectory_.empty()) return std::nullopt;
    std::error_code error;
    std::filesystem::create_directories(attachmentDirectory_, error);
    ::chmod(attachmentDirectory_.c_str(), 0700);
    removeOldFolders(attachmentDirectory_);
    std::string folder = attachmentDirectory_ + "/mail-XXXXXX";
    // mkdtemp replaces the X characters in place with a unique suffix and creates the folder with
    // access for the user only; the paths below rely on the changed string.
    if (!::mkdtemp(folder.data())) return std::nullopt;
    for (std::size_t i = 0; i < message.attachments.size(); ++i) {
      const auto& attachment = message.attachments[i];
      // One sub-folder per attachment keeps equal names apart.
      const std::string dir = folder + "/" + std::to_string(i + 1);
      const std::string path = dir + "/" + safeFileName(attachment.fileName);
      if (::mkdir(dir.c_str(), 0700) != 0 || !writePrivateFile(path, attachment.data))
        return std::nullopt;
      arguments.insert(arguments.end(), {"--attach", path});
    }
  }
  if (!message.recipients.empty()) arguments.push_back(mailtoUrl(message.recipients));
  return arguments;
}

void XdgMailComposer::compose(const MailMessage& message, Completion completion) {
  const auto fail = [&] {
    // Posted instead of called, so completion for these failures runs after compose has returned.
    RunLoop::current().post([completion] { completion(MailComposeResult::kFailed); });
  };
  const auto command = commandPath();
  const auto args = command ? arguments(message) : std::nullopt;
  if (!args) return fail();
  std::vector<char*> argv{const_cast<char*>(kCommand)};
  // argv and envp only borrow their strings: args and environment must stay alive and unchanged
  // until posix_spawn returns. The const_cast is needed for the parameter type; the strings are
  // not modified.
  for (const auto& argument : *args) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  auto environment = environment_.entries();
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so any non-zero result means that no child was
  // started and there is nothing to reap.
  if (::posix_spawn(&pid, command->c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
    return fail();
  watchExit(pid, std::move(completion));
}

}  // namespace platform
