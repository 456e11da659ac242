#pragma once

#include <memory>
#include <string>

namespace platform {
class ImageView;
class View;
}  // namespace platform

// An image view of the app's named image at its own size; its accessibility identifier is the
// name, so that what a row shows can be told apart without pixels.
std::shared_ptr<platform::ImageView> halcrestSettingsImageView(const std::string& name);

class SpinnerView;

// A small spinner at its own size, not yet running.
std::shared_ptr<SpinnerView> halcrestSmallSpinner();
// A small spinner centred on the view's bounds, added to it and started.
std::shared_ptr<SpinnerView> halcrestStartSpinnerInView(platform::View& view);
// Stops the spinner and takes it away; none is fine.
void halcrestStopSpinner(std::shared_ptr<SpinnerView>& spinner);
