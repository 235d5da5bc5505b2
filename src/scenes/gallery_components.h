#pragma once
// What the developer galleries' widgets are bound to, so that a tap, a drag or a typed name
// visibly lands somewhere.
#include <string>

#include "platform/ui.h"

namespace tg {

// Counts taps and shows the last slider value and typed name of a gallery.
class GalleryCounter : public Component {
    TG_COMPONENT(GalleryCounter)
public:
    int count = 0;
    Handle<Text> label;          // "Taps: N"
    Handle<Text> valueLabel;     // the last slider value
    Handle<Text> nameLabel;      // the last name typed
    Handle<Button> heldButton;   // kept in its pressed look to show that state

    void Count();
    void ShowValue(float value);
    void ShowName(const std::string& name);
    void start() override;
    void update() override;

    template <class V>
    void describe(V& v) {
        v.field("count", count);
        v.field("label", label);
        v.field("valueLabel", valueLabel);
        v.field("nameLabel", nameLabel);
        v.field("heldButton", heldButton);
        v.operation("Count", &GalleryCounter::Count);
        v.operation("ShowValue", &GalleryCounter::ShowValue);
        v.operation("ShowName", &GalleryCounter::ShowName);
    }
};

}  // namespace tg
