/*
 * Fills a registry with the platform's component classes, so that create() can make them from
 * their type names.
 */
#include "platform/component_registry.h"

#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scroll_view.h"
#include "platform/ui.h"

namespace tg {

// Order is free, as entries are keyed by kTypeName; adding a class again just overwrites its
// entry.
void register_platform_components(ComponentRegistry& r) {
    r.add<Canvas>();
    r.add<RectLayout>();
    r.add<CanvasGroup>();
    r.add<Image>();
    r.add<Text>();
    r.add<Button>();
    r.add<Slider>();
    r.add<InputField>();
    r.add<Scrollbar>();
    r.add<ScrollView>();
    r.add<AudioSource>();
    r.add<MeshRenderer>();
    r.add<LineRenderer>();
    r.add<Camera>();
    r.add<Light>();
    r.add<Animation>();
    r.add<Rigidbody>();
    r.add<BoxCollider>();
}

}  // namespace tg
