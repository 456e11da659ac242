#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct MailAttachment {
  std::vector<std::uint8_t> data;
  std::string mimeType;
  // Shown to the recipient; characters that can't be in a file name are replaced.
  std::string fileName;
};

struct MailMessage {
  std::vector<std::string> recipients;
  std::string subject;
  std::string body;
  std::vector<MailAttachment> attachments;
};

enum class MailComposeResult {
  // The user's mail program shows the message, to be sent or kept as the user decides.
  kHandedOver,
  kFailed,
};

// Hands a message to the user's mail program for the user to send. The shared composer uses
// the desktop's mail command; tests install their own.
class MailComposer {
 public:
  using Completion = std::function<void(MailComposeResult result)>;

  virtual ~MailComposer() = default;

  static std::shared_ptr<MailComposer> shared();
  static void setShared(std::shared_ptr<MailComposer> composer);

  // Whether a mail program can be asked at all.
  virtual bool canSendMail() = 0;
  // Calls the completion once, on the calling thread's run loop, when the mail program took
  // the message or failed to.
  virtual void compose(const MailMessage& message, Completion completion) = 0;
};

}  // namespace platform
