/*
 * Decodes a PNG into packed RGB bytes and measures its colours. LoadPng fills a Png, and the
 * measurements read it through AtPixel, which clamps coordinates to the image. Regions are given
 * as fractions of width and height, so the same bounds fit any image size.
 */
#include "tests/app/windowed_screens/png_checks.hpp"

#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

namespace Screens {

Rgb Png::AtPixel(int x, int y) const {
    if (width == 0 || height == 0) return {};
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    // Rows are stored top to bottom, three bytes a pixel: at width 100, pixel (5, 2) starts at (2
    // * 100 + 5) * 3 = 615.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

Rgb Png::At(double fx, double fy) const {
    return AtPixel(static_cast<int>(fx * width), static_cast<int>(fy * height));
}

Png LoadPng(const std::filesystem::path& path) {
    int w = 0;
    int h = 0;
    int channels = 0;
    // The final 3 forces RGB output whatever the file holds, which AtPixel's stride relies on.
    stbi_uc* pixels = stbi_load(path.string().c_str(), &w, &h, &channels, 3);
    Png image;
    if (pixels == nullptr) return image;
    image.width = w;
    image.height = h;
    image.rgb.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    stbi_image_free(pixels);
    return image;
}

int Difference(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

std::string Describe(const Rgb& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

namespace {
// Drops the low three bits of each channel, so near-identical shades share a key: (255, 128, 7)
// gives 31, 16, 0, packed as 32256.
int Quantise(const Rgb& c) { return ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3); }
}  // namespace

int DistinctColours(const Png& image) {
    std::set<int> colours;
    for (int y = 0; y < image.height; y += 2) {
        for (int x = 0; x < image.width; x += 2) colours.insert(Quantise(image.AtPixel(x, y)));
    }
    return static_cast<int>(colours.size());
}

Rgb DominantColour(const Png& image, double x0, double y0, double x1, double y1) {
    std::map<int, std::pair<int, Rgb>> counts;
    for (int y = static_cast<int>(y0 * image.height); y < static_cast<int>(y1 * image.height); ++y) {
        for (int x = static_cast<int>(x0 * image.width); x < static_cast<int>(x1 * image.width); ++x) {
            const Rgb c = image.AtPixel(x, y);
            auto& entry = counts[Quantise(c)];
            ++entry.first;
            // The group's last pixel represents it, so the result is a colour really present.
            entry.second = c;
        }
    }
    Rgb best;
    int most = -1;
    for (const auto& [key, entry] : counts) {
        // Ties keep the lowest key; an empty region returns black.
        if (entry.first > most) {
            most = entry.first;
            best = entry.second;
        }
    }
    return best;
}

double ShareDifferent(const Png& image, double x0, double y0, double x1, double y1, const Rgb& reference,
                      int threshold) {
    return ShareWhere(image, x0, y0, x1, y1,
                      [&](const Rgb& c) { return Difference(c, reference) > threshold; });
}

}  // namespace Screens
