/*
 * Moves pictures between the OpenGL back buffer, PNG files and memory, as tightly packed RGB with
 * the top row first. read_frame needs a current context, while the two PNG functions work without
 * one.
 */
#include "desktop/frame_capture.h"

#include <cstring>

#include "desktop/gl_api.h"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace tg {

Picture read_frame(glm::ivec2 size) {
    Picture p;
    p.width = size.x;
    p.height = size.y;
    std::size_t row = static_cast<std::size_t>(size.x) * 3;
    std::vector<std::uint8_t> bottom_up(row * static_cast<std::size_t>(size.y));
    // Rows are packed without padding; the default alignment of 4 would stretch a row of 5 pixels
    // from 15 bytes to 16 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, bottom_up.data());
    p.rgb.resize(bottom_up.size());
    // OpenGL returns the bottom row first, so with 720 rows, row 0 is copied from row 719.
    for (int y = 0; y < size.y; ++y)
        std::memcpy(&p.rgb[static_cast<std::size_t>(y) * row],
                    &bottom_up[static_cast<std::size_t>(size.y - 1 - y) * row], row);
    return p;
}

bool write_png(const std::filesystem::path& file, const Picture& p) {
    if (p.width <= 0 || p.height <= 0) return false;
    return stbi_write_png(file.string().c_str(), p.width, p.height, 3, p.rgb.data(), p.width * 3) != 0;
}

Picture read_png(const std::filesystem::path& file) {
    Picture p;
    int n = 0;
    // Asking for 3 channels converts grey or alpha images to RGB, whatever count lands in n.
    unsigned char* data = stbi_load(file.string().c_str(), &p.width, &p.height, &n, 3);
    if (!data) return {};
    p.rgb.assign(data, data + static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 3);
    stbi_image_free(data);
    return p;
}

}  // namespace tg
