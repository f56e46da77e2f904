/*
 * Chooses how costly rendering may be. A requested quality is first resolved against the GL
 * renderer's name, and the result then drives the multisample count and the shadow settings. Names
 * and values convert both ways through QualityName.
 */
#include "platform/render/render_quality.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace Platform {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

bool IsSoftwareRenderer(std::string_view glRenderer) {
    static constexpr std::array<std::string_view, 6> SOFTWARE{
        "llvmpipe", "softpipe", "software rasterizer", "swrast", "swiftshader", "basic render driver"};
    // The words above are lower case, so the name must be too; matching substrings lets a driver
    // add details around the word.
    const std::string name = Lower(glRenderer);
    return std::any_of(SOFTWARE.begin(), SOFTWARE.end(),
                       [&](std::string_view word) { return name.find(word) != std::string::npos; });
}

Quality ResolveQuality(Quality wanted, std::string_view glRenderer) {
    // An explicit choice wins, even High on a software renderer.
    if (wanted != Quality::Auto) return wanted;
    return IsSoftwareRenderer(glRenderer) ? Quality::Low : Quality::High;
}

int MultisamplesFor(Quality quality, int wanted) { return quality == Quality::Low ? 0 : std::max(wanted, 0); }

RenderSettings WithQuality(RenderSettings settings, Quality resolved) {
    // Auto passes through unchanged like High, so resolve the quality before calling this.
    if (resolved != Quality::Low) return settings;
    settings.shadowMapSize = 512;
    settings.shadowDistance = 45.0f;
    settings.softShadows = false;
    return settings;
}

std::optional<Quality> ParseQuality(std::string_view text) {
    for (Quality quality : {Quality::Auto, Quality::High, Quality::Low}) {
        // Comparing with QualityName keeps parsing and printing in step; the match is exact, so
        // "High" gives nullopt.
        if (text == QualityName(quality)) return quality;
    }
    return std::nullopt;
}

std::string_view QualityName(Quality quality) {
    switch (quality) {
        case Quality::High:
            return "high";
        case Quality::Low:
            return "low";
        case Quality::Auto:
            break;
    }
    return "auto";
}

}  // namespace Platform
