/*
 * Hands out one MailComposer for the whole program through a function-local holder, which gets a
 * factory for XdgMailComposer on each request and takes a replacement from setShared.
 */
#include "platform/system/MailComposer.h"

#include "platform/core/SharedInstance.h"
#include "platform/system/XdgMailComposer.h"

namespace platform {
namespace {

SharedInstance<MailComposer>& sharedComposer() {
  static SharedInstance<MailComposer> instance;
  return instance;
}

}  // namespace

std::shared_ptr<MailComposer> MailComposer::shared() {
  return sharedComposer().get([] { return std::make_shared<XdgMailComposer>(); });
}

void MailComposer::setShared(std::shared_ptr<MailComposer> composer) {
  sharedComposer().set(std::move(composer));
}

}  // namespace platform
