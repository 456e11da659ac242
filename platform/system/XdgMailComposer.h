#pragma once

#include <optional>
#include <string>

#include "platform/system/MailComposer.h"
#include "platform/system/UserEnvironment.h"

namespace platform {

// Composes through the desktop's "xdg-email" command found on PATH, run directly with the
// message as separate arguments (never through a shell). Attachments are written, readable by
// this user only, into a fresh folder of the attachment directory, where the mail program
// reads them later; folders older than a day are removed at the next message. The command gets
// the user's environment, not the settings this program made for itself.
class XdgMailComposer final : public MailComposer {
 public:
  // "$XDG_CACHE_HOME/kestrelbox/mail", else under "$HOME/.cache"; empty when neither is set.
  static std::string defaultAttachmentDirectory();

  explicit XdgMailComposer(std::string attachmentDirectory = defaultAttachmentDirectory(),
                           const UserEnvironment& environment = UserEnvironment::shared());

  bool canSendMail() override;
  void compose(const MailMessage& message, Completion completion) override;

 private:
  // The command's arguments after its name; empty when the attachments can't be written.
  std::optional<std::vector<std::string>> arguments(const MailMessage& message);

  std::string attachmentDirectory_;
  const UserEnvironment& environment_;
};

}  // namespace platform
