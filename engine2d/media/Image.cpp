#include "engine2d/media/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

namespace engine2d {

namespace {

Image fromSurface(SDL_Surface* surface) {
    Image image;
    if (surface == nullptr) {
        return image;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (rgba == nullptr) {
        return image;
    }
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(
            image.rgba.data() + static_cast<size_t>(y) * rgba->w * 4,
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
            static_cast<size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

uint32_t bigEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace

uint32_t Image::pixel(int x, int y) const {
    return bigEndian32(rgba.data() + (static_cast<size_t>(y) * width + x) * 4);
}

Image Image::load(const std::string& fullPath) {
    return fullPath.empty() ? Image{} : fromSurface(IMG_Load(fullPath.c_str()));
}

bool Image::readPngSize(const std::string& fullPath, int& width, int& height) {
    // The signature, then the header chunk, which comes first: its length, "IHDR", the width
    // and the height.
    constexpr std::array<unsigned char, 16> kStart = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                                      0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    std::array<unsigned char, 24> head{};
    std::ifstream file(fullPath, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(head.data()), head.size()) ||
        !std::equal(kStart.begin(), kStart.end(), head.begin())) {
        return false;
    }
    const uint32_t w = bigEndian32(&head[16]);
    const uint32_t h = bigEndian32(&head[20]);
    // Beyond what any renderer takes, the size is not worth trusting before a decode.
    constexpr uint32_t kLargestSide = 16384;
    if (w == 0 || h == 0 || w > kLargestSide || h > kLargestSide) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool Image::savePng(const std::string& fullPath) const {
    if (empty()) {
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    bool ok = surface != nullptr && IMG_SavePNG(surface, fullPath.c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace engine2d
