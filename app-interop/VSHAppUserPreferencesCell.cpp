/*
 * Fills a reusable table cell for one app and lays out its icon and name. setApp drives it: it
 * clears the previous icon, sets the name, puts in the switch or the install button, then shows
 * the icon at once or waits for a fetch. The handlers hold the cell or the app weakly, so a late
 * callback finds nothing to act on once they are gone.
 */
#include "app-interop/VSHAppUserPreferencesCell.h"

#include "Shared/UserInterface/VSHCachedNetworkImage.h"
#include "app-interop/VSHAppUserPreferences.h"
#include "app-interop/VSHOpenInAppController.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"

using namespace platform;

VSHAppUserPreferencesCell::~VSHAppUserPreferencesCell() = default;

const std::string& VSHAppUserPreferencesCell::installText() {
  static const std::string text = [] {
    // The strings come from the resource bundle when the program carries it, otherwise from the
    // main bundle.
    const auto& main = Bundle::main();
    const auto resources = main.libraryBundle(VSHOpenInAppController::kResourcesBundleName);
    return (resources ? *resources : main)
        .localizedString("ROUTANA_KIT_SETTINGS_INSTALL_BUTTON_TITLE", "Install",
                         VSHOpenInAppController::kStringTable);
  }();
  return text;
}

void VSHAppUserPreferencesCell::didSetUp() {
  TableViewCell::didSetUp();
  imageView()->setContentMode(ViewContentMode::ScaleAspectFit);
  imageView()->layer().setCornerRadius(4);
  imageView()->setClipsToBounds(true);
}

void VSHAppUserPreferencesCell::setApp(std::shared_ptr<VSHApp> app) {
  app_ = std::move(app);
  // Drops the wait for the previous app's icon; a late fetch could otherwise put that icon into a
  // reused cell.
  iconToken_ = {};
  imageView()->setImage(nullptr);
  if (!app_) return;
  textLabel()->setText(app_->localizedName());
  if (app_->isInstalled()) {
    showSwitch();
  } else {
    showInstallButton();
  }
  loadIcon();
  setNeedsLayout();
}

void VSHAppUserPreferencesCell::showSwitch() {
  auto control = View::make<Switch>();
  control->sizeToFit();
  // Set before the handler is added, so filling the cell cannot pass for a choice by the user.
  control->setOn(VSHAppUserPreferences::isAppEnabled(*app_));
  std::weak_ptr<VSHApp> weakApp = app_;
  control->addHandler(
      [weakApp](Control& sender) {
        if (const auto app = weakApp.lock())
          VSHAppUserPreferences::setAppEnabled(*app, static_cast<Switch&>(sender).isOn());
      },
      ControlEventValueChanged);
  setAccessoryView(control);
}

void VSHAppUserPreferencesCell::showInstallButton() {
  auto button = Button::make(ButtonType::RoundedRect);
  button->setTitle(installText(), ControlStateNormal);
  button->sizeToFit();
  // The cell holds the button and the button its handler; a strong reference here would keep the
  // cell alive through that circle.
  std::weak_ptr<VSHAppUserPreferencesCell> weakSelf =
      std::static_pointer_cast<VSHAppUserPreferencesCell>(shared_from_this());
  button->addHandler(
      [weakSelf](Control&) {
        const auto self = weakSelf.lock();
        if (!self) return;
        if (const auto delegate = self->delegate())
          delegate->appUserPreferenceCellDidSelectInstall(*self);
      },
      ControlEventTouchUpInside);
  setAccessoryView(button);
}

void VSHAppUserPreferencesCell::loadIcon() {
  const auto url = app_->appIconURLWithSize({kIconSide, kIconSide});
  const auto parsed = url ? Url::parse(*url) : std::nullopt;
  // Without a usable icon URL the image stays empty, as setApp left it.
  if (!parsed) return;
  const auto image = VSHCachedNetworkImage::createWithURLs(parsed, std::nullopt, std::nullopt, 0);
  if (const auto full = image->fullImage()) {
    imageView()->setImage(full);
    return;
  }
  std::weak_ptr<VSHAppUserPreferencesCell> weakSelf =
      std::static_pointer_cast<VSHAppUserPreferencesCell>(shared_from_this());
  // The image is the notification's sender; the token keeps it alive while the fetch runs.
  const std::shared_ptr<VSHNetworkImage> sender = image;
  // Observes before fetchFullImage is called, so that even an immediate success is noticed.
  iconToken_ = NotificationCenter::defaultCenter().addObserver(
      kVSHNetworkImageFullImageFetchDidSucceed, sender.get(),
      [weakSelf, sender](const Notification&) {
        const auto self = weakSelf.lock();
        if (!self) return;
        self->imageView()->setImage(sender->fullImage());
        self->setNeedsLayout();
        self->iconToken_ = {};
      });
  image->fetchFullImage();
}

void VSHAppUserPreferencesCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const Rect content = contentView()->bounds();
  // Centred and rounded down to a whole point: a content height of 40 gives floor((40 - 29) / 2) =
  // 5.
  const Rect icon{kPadding, std::floor((content.height() - kIconSide) / 2), kIconSide, kIconSide};
  imageView()->setFrame(icon);
  const float labelX = icon.maxX() + kLabelGap;
  const Rect label = textLabel()->frame();
  // Keeps the label's own vertical place and height; max stops the width from going negative in a
  // very narrow cell.
  textLabel()->setFrame(
      {labelX, label.minY(), std::max(0.0f, content.width() - labelX - kPadding), label.height()});
}
