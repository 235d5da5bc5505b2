/*
 * Shows on text labels what the gallery's widgets send, skipping a label or button that is not
 * set.
 */
#include "scenes/gallery_components.h"

#include <cmath>

namespace tg {

void GalleryCounter::start() {
    if (label) label->text = "Taps: " + std::to_string(count);
}

void GalleryCounter::update() {
    // Set again on each update, so the pressed look stays.
    if (heldButton) heldButton->pressed = true;
}

void GalleryCounter::Count() {
    ++count;
    if (label) label->text = "Taps: " + std::to_string(count);
}

void GalleryCounter::ShowValue(float value) {
    // Rounds to the nearest whole percent: 0.456 shows 46%.
    if (valueLabel) valueLabel->text = "Volume " + std::to_string(static_cast<int>(std::lround(value * 100.0f))) + "%";
}

void GalleryCounter::ShowName(const std::string& name) {
    if (nameLabel) nameLabel->text = name.empty() ? "Name: -" : "Name: " + name;
}

}  // namespace tg
