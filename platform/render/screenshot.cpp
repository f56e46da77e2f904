/*
 * Copies the back buffer's viewport into an image in memory, puts its rows in top-down order, and
 * encodes it as a PNG. Reading needs a current GL context; writing works on any image whose buffer
 * matches its dimensions, and reports failure by throwing RenderError.
 */
#include "platform/render/screenshot.hpp"

#include <GL/glew.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/render/render_error.hpp"

namespace Platform {

Image::Pixel Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // Four bytes per pixel: in an image 4 wide, (2, 1) starts at byte (1 x 4 + 2) x 4 = 24.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Image ReadFramebuffer() {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    Image image;
    image.width = std::max(viewport[2], 0);
    image.height = std::max(viewport[3], 0);
    // An empty viewport gives an image without pixels, which WritePng then rejects.
    if (image.width == 0 || image.height == 0) return image;
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    image.rgba.resize(row * static_cast<std::size_t>(image.height));
    // The read binding, read buffer and pack alignment set here are left in place afterwards.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(viewport[0], viewport[1], image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    // GL counts rows from the bottom; images go top down.
    std::vector<std::uint8_t> swap(row);
    // Stops at half the height, or the rows would be swapped back. With 5 rows, 0 and 4 then 1 and
    // 3 change places, and the middle one stays.
    for (int y = 0; y < image.height / 2; ++y) {
        std::uint8_t* top = image.rgba.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* bottom = image.rgba.data() + static_cast<std::size_t>(image.height - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    // The window's alpha channel is not meant to be seen: store opaque pixels.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

void WritePng(const std::filesystem::path& path, const Image& image) {
    const std::string name = path.string();
    // The size must match exactly, because the encoder reads height x width x 4 bytes without
    // knowing the buffer's length.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        throw RenderError("cannot write screenshot \"" + name + "\": the image is empty");
    }
    // A bare file name has no parent path and means the current folder.
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    // With the error code this overload does not throw; a folder that cannot be queried counts as
    // missing.
    if (!std::filesystem::is_directory(folder, ec)) {
        throw RenderError("cannot write screenshot \"" + name + "\": folder \"" + folder.string() +
                          "\" does not exist");
    }
    if (stbi_write_png(name.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) == 0) {
        throw RenderError("cannot write screenshot \"" + name + "\": the file cannot be written");
    }
}

void WriteScreenshot(const std::filesystem::path& path) { WritePng(path, ReadFramebuffer()); }

}  // namespace Platform
