#pragma once
// Files as bytes, for tests that serve, store or compare them whole.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine2d/media/Image.h"

namespace filebytes {

// The whole file; empty when it cannot be read.
inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The bytes of a PNG picture of width x height, made in folder and gone from it again.
inline std::string pngBytes(const std::filesystem::path& folder, int width, int height) {
    engine2d::Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0xFF);
    const std::filesystem::path path = folder / "made.png";
    EXPECT_TRUE(image.savePng(path.string()));
    std::string bytes = fileBytes(path);
    std::filesystem::remove(path);
    return bytes;
}

}  // namespace filebytes
