/*
 * Pins down how the graphics level is chosen and what it changes. The driver's renderer text
 * decides between low and high when the level is automatic; the level then adjusts the multisample
 * count and a copy of the caller's render settings. The words accepted for a level are tested in
 * both directions, from text to level and back.
 */
#include "platform/render/render_quality.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using Platform::Quality;

// One driver text with the expected verdict: true means the picture is computed on the CPU.
struct RendererCase {
    std::string_view glRenderer;
    bool software;
};

// GL_RENDERER texts as drivers report them.
constexpr RendererCase RENDERERS[] = {
    {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
    {"softpipe", true},
    {"Software Rasterizer", true},
    {"Mesa X11 swrast", true},
    {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", true},
    {"D3D12 (Microsoft Basic Render Driver)", true},
    {"LLVMPIPE", true},
    {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
    {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
    {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
    {"Adreno (TM) 640", false},
    {"", false},
};

TEST(RenderQuality, AutoIsLowOnlyOnSoftwareRenderers) {
    for (const RendererCase& c : RENDERERS) {
        SCOPED_TRACE(c.glRenderer);
        // The table rules out simple matching: the Radeon text contains "LLVM 15.0.6" yet is
        // hardware, so "llvm" alone must not count, while upper-case "LLVMPIPE" must. An empty
        // text counts as hardware and so gives High.
        EXPECT_EQ(Platform::IsSoftwareRenderer(c.glRenderer), c.software);
        EXPECT_EQ(Platform::ResolveQuality(Quality::Auto, c.glRenderer),
                  c.software ? Quality::Low : Quality::High);
        // A level asked for by name is kept on any renderer.
        EXPECT_EQ(Platform::ResolveQuality(Quality::High, c.glRenderer), Quality::High);
        EXPECT_EQ(Platform::ResolveQuality(Quality::Low, c.glRenderer), Quality::Low);
    }
}

TEST(RenderQuality, LowDropsMultisamplingAndSoftensTheShadowCostButKeepsShadows) {
    EXPECT_EQ(Platform::MultisamplesFor(Quality::Low, 4), 0);
    EXPECT_EQ(Platform::MultisamplesFor(Quality::High, 4), 4);
    EXPECT_EQ(Platform::MultisamplesFor(Quality::Auto, 4), 4);  // until the renderer is known
    // A negative request ends up as no multisampling rather than being passed on.
    EXPECT_EQ(Platform::MultisamplesFor(Quality::High, -2), 0);

    Platform::RenderSettings base;
    base.fogEnd = 90.0f;
    const Platform::RenderSettings high = Platform::WithQuality(base, Quality::High);
    // High hands the caller's shadow values through unchanged, which makes base the yardstick for
    // both levels.
    EXPECT_EQ(high.shadowMapSize, base.shadowMapSize);
    EXPECT_EQ(high.shadowDistance, base.shadowDistance);
    EXPECT_TRUE(high.softShadows);

    const Platform::RenderSettings low = Platform::WithQuality(base, Quality::Low);
    EXPECT_TRUE(low.shadows);
    EXPECT_LT(low.shadowMapSize, base.shadowMapSize);
    EXPECT_LT(low.shadowDistance, base.shadowDistance);
    EXPECT_FALSE(low.softShadows);
    EXPECT_EQ(low.fogEnd, 90.0f);  // the rest of the look is the caller's

    // Shadows switched off stay off.
    base.shadows = false;
    EXPECT_FALSE(Platform::WithQuality(base, Quality::Low).shadows);
}

TEST(RenderQuality, ParsesTheCommandLineWordsOnly) {
    EXPECT_EQ(Platform::ParseQuality("auto"), Quality::Auto);
    EXPECT_EQ(Platform::ParseQuality("high"), Quality::High);
    EXPECT_EQ(Platform::ParseQuality("low"), Quality::Low);
    // Matching is exact: wrong case, a trailing space or an empty word gives no value, not a
    // fallback level.
    for (std::string_view bad : {"", "Low", "medium", "low ", "0"}) {
        EXPECT_FALSE(Platform::ParseQuality(bad).has_value()) << bad;
    }
    for (Quality q : {Quality::Auto, Quality::High, Quality::Low}) {
        // Each level's name must be a word the parser accepts, so the two functions have to be
        // changed together.
        EXPECT_EQ(Platform::ParseQuality(Platform::QualityName(q)), q);
    }
}

}  // namespace
