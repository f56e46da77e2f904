#pragma once
// Reading back what was drawn, and writing it as a PNG file.
//
// Call after the frame is drawn and before the window swaps its buffers: the back buffer is
// what gets read.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace Platform {

// 8-bit RGBA pixels, rows from the top of the image down.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // The pixel at (x, y) counted from the top-left corner; {0, 0, 0, 0} outside the image.
    struct Pixel {
        std::uint8_t r, g, b, a;
    };
    Pixel At(int x, int y) const;
};

// The current viewport of the default framebuffer's back buffer.
Image ReadFramebuffer();
// Writes `image` as a PNG. Throws RenderError with the path and the reason on failure (empty
// image, missing folder, unwritable file).
void WritePng(const std::filesystem::path& path, const Image& image);
// ReadFramebuffer, then WritePng.
void WriteScreenshot(const std::filesystem::path& path);

}  // namespace Platform
