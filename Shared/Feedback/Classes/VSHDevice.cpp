/*
 * Answers questions about the hardware, system version, screen and keyboard from the platform's
 * device facts. The model and the version number are worked out on first use and then kept, while
 * the keyboard size follows notifications once listening has started. mutex_ guards these cached
 * values and is not recursive, so a method holding it must not call another that takes it.
 */
#include "Shared/Feedback/Classes/VSHDevice.h"

#include <cstdlib>
#include <sstream>

#include "platform/core/NotificationCenter.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"

namespace {
constexpr const char* kUnknownMachine = "unk";
}  // namespace

std::shared_ptr<VSHDevice> VSHDevice::currentDevice() {
  static std::mutex mutex;
  static std::shared_ptr<VSHDevice> device;
  const auto facts = platform::DeviceFacts::shared();
  const std::lock_guard lock(mutex);
  // Compares the facts by pointer: replaced facts lead to a new device with empty caches, while
  // callers still holding the old one keep its values.
  if (!device || device->facts_ != facts) device = std::make_shared<VSHDevice>(facts);
  return device;
}

VSHDevice::VSHDevice(std::shared_ptr<platform::DeviceFacts> facts) : facts_(std::move(facts)) {}

std::optional<std::string> VSHDevice::modelVersion() {
  const std::lock_guard lock(mutex_);
  if (!machineName_) {
    // The facts say "unk" when uname gave nothing.
    std::string machine = facts_->machine();
    // An unknown name is not cached, so the next call asks the facts again.
    if (!machine.empty() && machine != kUnknownMachine) machineName_ = std::move(machine);
  }
  return machineName_;
}

std::uint32_t VSHDevice::iPhoneOSVersion() {
  const std::lock_guard lock(mutex_);
  if (!version_) version_ = versionNumber(facts_->systemVersion());
  return *version_;
}

float VSHDevice::screenScaleFactor() {
  // 40000 is version 4.0 as versionNumber writes it; "3.2" gives 30200 and so a scale of 1. The
  // lock is taken inside iPhoneOSVersion and must not be held here.
  return iPhoneOSVersion() < 40000 ? 1.0f : facts_->profile().scale;
}

std::uint32_t VSHDevice::versionNumber(const std::string& version) {
  std::istringstream components(version);
  std::uint32_t number = 0;
  std::uint32_t weight = 10000;
  // The weight runs 10000, 100, 1 and then 0 by integer division, so a fourth component adds
  // nothing. Text that does not start with a number counts as 0. Components must stay below 100
  // for versions to compare in order: "1.100" would give 20000, the same as "2.0".
  for (std::string component; std::getline(components, component, '.'); weight /= 100)
    number += static_cast<std::uint32_t>(std::strtol(component.c_str(), nullptr, 10)) * weight;
  return number;
}

std::shared_ptr<VSHDevice> VSHDevice::ensureInitialized() {
  auto device = currentDevice();
  device->startListeningToKeyboardEvents();
  return device;
}

platform::Size VSHDevice::screenDimensions() const {
  return platform::Screen::main()->bounds().size;
}

platform::Size VSHDevice::keyboardSize() const {
  const std::lock_guard lock(mutex_);
  return keyboardSize_;
}

void VSHDevice::startListeningToKeyboardEvents() {
  // Held tokens mean the observers are registered, so repeated calls do not add them twice.
  if (!keyboardTokens_.empty()) return;
  auto& center = platform::NotificationCenter::defaultCenter();
  // The device lives for the process, or as long as its facts; the tokens end with it.
  keyboardTokens_.push_back(center.addObserver(
      platform::kKeyboardDidShowNotification, [this](const platform::Notification& note) {
        const auto* frame =
            note.userInfoValue<platform::Rect>(platform::kKeyboardFrameBeginUserInfoKey);
        if (!frame) frame = note.userInfoValue<platform::Rect>("UIKeyboardBoundsUserInfoKey");
        const std::lock_guard lock(mutex_);
        // A notification that carries neither frame key resets the size to zero instead of keeping
        // an old one.
        keyboardSize_ = frame ? frame->size : platform::Size{};
      }));
  keyboardTokens_.push_back(center.addObserver(platform::kKeyboardWillHideNotification,
                                               [this](const platform::Notification&) {
                                                 const std::lock_guard lock(mutex_);
                                                 keyboardSize_ = {};
                                               }));
}

void VSHDevice::stopListeningToKeyboardEvents() {
  // Emptying the list also lets a later start register again.
  keyboardTokens_.clear();
}
