#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine2d {

// Decoded pixels: rows from the top, four bytes R, G, B, A per pixel, alpha not premultiplied.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    uint32_t pixel(int x, int y) const;  // 0xRRGGBBAA

    // Decodes a PNG, WebP or other SDL_image format; empty on failure.
    static Image load(const std::string& fullPath);
    // The size a PNG file's header gives, without decoding it; false for anything else and for
    // sides over 16384 pixels.
    static bool readPngSize(const std::string& fullPath, int& width, int& height);
    bool savePng(const std::string& fullPath) const;
};

}  // namespace engine2d
