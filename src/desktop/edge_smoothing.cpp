/*
 * Turns the driver's renderer name and a quality preset into one smoothing choice. The functions
 * share no state: the name gl_renderer_name returns is what software_rasteriser tests, and that
 * verdict is the flag choose_smoothing takes.
 */
#include "desktop/edge_smoothing.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "desktop/gl_api.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

namespace tg {

namespace {

bool contains_word(std::string_view text, std::string_view word) {
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    // Both sides are lowered, so "SwiftShader" inside a longer name still matches; an empty name
    // matches nothing.
    auto it = std::search(text.begin(), text.end(), word.begin(), word.end(),
                          [&lower](char a, char b) { return lower(a) == lower(b); });
    return it != text.end();
}


}  // namespace

bool software_rasteriser(std::string_view name) {
    constexpr std::array<std::string_view, 3> kSoftware{"llvmpipe", "softpipe", "swiftshader"};
    return std::any_of(kSoftware.begin(), kSoftware.end(), [name](std::string_view w) { return contains_word(name, w); });
}

SmoothingChoice choose_smoothing(const QualityPreset& preset, bool software) {
    // Zero or less gives the default choice, no smoothing, whatever the driver.
    if (preset.antialiasing <= 0) return {};
    if (!software) return {EdgeSmoothing::Multisample, preset.antialiasing, FilterQuality::Fast};
    return {EdgeSmoothing::Filter, 0, preset.antialiasing >= 4 ? FilterQuality::Full : FilterQuality::Fast};
}

std::string gl_renderer_name() {
#ifdef __EMSCRIPTEN__
    // Browsers mask the renderer's name ("WebKit WebGL") unless the page enables the debug extension.
    constexpr GLenum kUnmaskedRenderer = 0x9246;
    if (emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(), "WEBGL_debug_renderer_info")) {
        const auto* unmasked = reinterpret_cast<const char*>(glGetString(kUnmaskedRenderer));
        if (unmasked && *unmasked) return unmasked;
    }
    // A refused name query can leave error flags set; they are drained so that a later check does
    // not pick them up.
    while (glGetError() != GL_NO_ERROR) {
    }
#endif
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Constructing a string from a null pointer is undefined, so no answer becomes an empty name.
    return name ? name : "";
}

}  // namespace tg
