#pragma once
// The window's quality levels: what each spends on a frame, and which one a renderer gets by
// default. Pure logic (no GL), so the choice is testable without a display.
//
// - High: multisampling (the window's `msaaSamples`, 4 by default), a 1024-texel shadow map over
//   70 units of ground, soft shadow edges (four filtered lookups).
// - Low: for renderers that shade every pixel on the CPU, where each of those costs a share of
//   the frame: no multisampling, a 512-texel shadow map over 45 units (where the fog begins;
//   about the same texel size on the ground), one filtered lookup per pixel (a 2x2-texel edge).
//   Shadows, outlines, splats and bars all stay: the look is part of the game.
// - Auto (the default): Low on a software renderer, High on anything else.
//
// A software renderer is told by its GL_RENDERER text: Mesa's llvmpipe and softpipe, its older
// "Software Rasterizer", SwiftShader (browsers without a GPU) and Windows' "Basic Render Driver".

#include <optional>
#include <string_view>

#include "platform/render/renderer.hpp"

namespace Platform {

enum class Quality { Auto, High, Low };

bool IsSoftwareRenderer(std::string_view glRenderer);

// The level `wanted` stands for on the renderer named `glRenderer`: never Auto.
Quality ResolveQuality(Quality wanted, std::string_view glRenderer);

// Multisampling for `quality` when the window would like `wanted` samples (none for Low).
int MultisamplesFor(Quality quality, int wanted);

// `settings` with the shadow choices of `resolved` (High and Auto leave them as they are);
// everything else is kept.
RenderSettings WithQuality(RenderSettings settings, Quality resolved);

// "auto", "high" and "low" (the command line's words); anything else is none.
std::optional<Quality> ParseQuality(std::string_view text);
std::string_view QualityName(Quality quality);

}  // namespace Platform
