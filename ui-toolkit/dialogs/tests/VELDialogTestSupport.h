#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/ViewController.h"
#include "platform/uidriver/UiDriver.h"
#include "ui-toolkit/common/tests/VELTestSupport.h"
#include "ui-toolkit/dialogs/VELModalView.h"
#include "ui-toolkit/dialogs/VELModalWindowController.h"

namespace veltest {

// A UI fixture whose key window has a root controller (modal views take its bounds), and a
// driver that taps through hit testing.
class DialogFixture : public UiFixture {
 public:
  explicit DialogFixture(platform::PlatformProfile profile = platform::PlatformProfile::phone())
      : UiFixture(profile) {
    window->setRootViewController(std::make_shared<platform::ViewController>());
  }
  ~DialogFixture() {
    // Whatever a test left on the modal window goes before the next test's screen.
    auto& controller = VELModalWindowController::sharedController();
    for (const auto& modalView : controller.modalViewStack())
      modalView->dismissWithCancelAction(true);
    run(1);
  }

  void tap(const std::string& identifier) {
    const auto view = driver.findByIdentifier(identifier);
    ASSERT_NE(view, nullptr) << identifier;
    driver.tap(*view);
  }

  platform::UiDriver driver;
};

// The stack changes announced on the default centre.
class ModalNotificationLog {
 public:
  struct Entry {
    std::string name;
    const VELModalView* modalView;
    const VELModalView* next;  // under the next-modal key; null when absent
    bool hasUserInfo;
  };

  ModalNotificationLog() {
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : {kVELModalWindowControllerWillAddModalNotification,
                             kVELModalWindowControllerWillRemoveModalNotification}) {
      tokens_.push_back(center.addObserver(name, [this](const platform::Notification& note) {
        const auto* next = note.userInfoValue<std::shared_ptr<VELModalView>>(
            kVELModalWindowControllerWillRemoveNextModalKey);
        entries.push_back({note.name(), note.senderAs<VELModalView>(), next ? next->get() : nullptr,
                           !note.userInfo().empty()});
      }));
    }
  }

  std::vector<Entry> entries;

 private:
  std::vector<platform::NotificationToken> tokens_;
};

}  // namespace veltest
