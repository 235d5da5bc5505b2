#pragma once
// Reading a drawn frame back and saving it as a PNG (screenshots and the picture tests).
#include <cstdint>
#include <filesystem>
#include <vector>

#include <glm/glm.hpp>

namespace tg {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // top row first
    glm::ivec3 at(int x, int y) const {
        std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// The frame just drawn, before it is shown.
Picture read_frame(glm::ivec2 size);
bool write_png(const std::filesystem::path& file, const Picture& picture);
// Empty (width 0) when the file cannot be read as a PNG.
Picture read_png(const std::filesystem::path& file);

}  // namespace tg
