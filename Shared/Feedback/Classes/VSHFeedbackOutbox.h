#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

// Feedback reports waiting to be posted: one file per report (mode 0600, in a folder only this
// user may enter), kept until its post succeeds, so that a report survives a failed post and
// the end of the process. The outbox is small: beyond kCapacity the oldest waiting reports are
// dropped, with an error logged. Remembers which reports are being posted right now so that
// none goes out twice at once. Main thread.
class VSHFeedbackOutbox {
 public:
  static constexpr std::size_t kCapacity = 20;
  static constexpr const char* kExtension = ".report";

  // "$XDG_STATE_HOME/kestrelbox/feedback-outbox", else under "$HOME/.local/state"; empty when
  // neither is set.
  static std::filesystem::path defaultDirectory();

  // An empty directory keeps nothing.
  explicit VSHFeedbackOutbox(std::filesystem::path directory);
  VSHFeedbackOutbox(const VSHFeedbackOutbox&) = delete;
  VSHFeedbackOutbox& operator=(const VSHFeedbackOutbox&) = delete;

  const std::filesystem::path& directory() const { return directory_; }

  // Stores the report as being posted; its entry name, or none (logged) when it can't be kept.
  std::optional<std::string> add(std::span<const std::uint8_t> report);
  // The stored entries, oldest first.
  std::vector<std::string> entries() const;
  // Marks a stored entry as being posted and answers its report; none when it is already being
  // posted or can't be read.
  std::optional<std::vector<std::uint8_t>> beginSending(const std::string& entry);
  // A sent report leaves the outbox; any other stays for a later try.
  void endSending(const std::string& entry, bool sent);
  bool isSending(const std::string& entry) const { return sending_.contains(entry); }

 private:
  bool prepareDirectory() const;
  void dropOldest();

  const std::filesystem::path directory_;
  std::set<std::string> sending_;
  std::uint64_t sequence_ = 0;
};
