#pragma once
// Reading screenshots back and measuring regions of them, for the windowed end-to-end tests.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Screens {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

struct Png {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    // Pixel at fractions of the image (origin top-left), clamped to the image.
    Rgb At(double fx, double fy) const;
    Rgb AtPixel(int x, int y) const;
};

// Loads a PNG; an empty image (width 0) when it cannot be read.
Png LoadPng(const std::filesystem::path& path);

int Difference(const Rgb& a, const Rgb& b);
std::string Describe(const Rgb& c);

// Distinct colours (quantised to 5 bits per channel) in the whole image.
int DistinctColours(const Png& image);
// The most common colour (quantised) among the pixels of a region: the floor, a backdrop.
Rgb DominantColour(const Png& image, double x0, double y0, double x1, double y1);
// Pixels of the region whose colour differs from `reference` by more than `threshold`, as a
// fraction of the region.
double ShareDifferent(const Png& image, double x0, double y0, double x1, double y1, const Rgb& reference,
                      int threshold);
// Pixels of the region for which `keep` holds, as a fraction.
template <typename Keep>
double ShareWhere(const Png& image, double x0, double y0, double x1, double y1, Keep keep) {
    const int ax = static_cast<int>(x0 * image.width), bx = static_cast<int>(x1 * image.width);
    const int ay = static_cast<int>(y0 * image.height), by = static_cast<int>(y1 * image.height);
    int hits = 0;
    int total = 0;
    for (int y = ay; y < by; ++y) {
        for (int x = ax; x < bx; ++x) {
            hits += keep(image.AtPixel(x, y)) ? 1 : 0;
            ++total;
        }
    }
    return total > 0 ? static_cast<double>(hits) / total : 0.0;
}

}  // namespace Screens
