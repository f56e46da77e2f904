#include "platform/window/imgui_layer.hpp"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <string>

#include "platform/window/event_pump.hpp"
#include "platform/window/window.hpp"

namespace Platform {

namespace {

// Latin with its common extensions and the general punctuation (curly quotes, dashes, the
// ellipsis) that authored texts use.
constexpr ImWchar GLYPH_RANGES[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2027, 0x20AC, 0x20AC, 0};

constexpr float LARGE_FONT_PIXELS = 64.0f;

std::string FindFont(const char* file) {
    for (const char* folder :
         {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/TTF/", "/usr/share/fonts/dejavu/"}) {
        const std::string path = std::string(folder) + file;
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) return path;
    }
    return {};
}

}  // namespace

float ImGuiLayer::UiScaleFor(Vector2 points) {
    const float byHeight = points.y / 800.0f;
    const float byWidth = points.x / 450.0f;
    return std::clamp(std::min(byHeight, byWidth), 1.0f, 6.0f);
}

ImGuiLayer::ImGuiLayer(Window& window) : _window(window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini next to the executable
    io.LogFilename = nullptr;
    if (!ImGui_ImplSDL2_InitForOpenGL(window.native(), window.glContext())) {
        ImGui::DestroyContext();
        throw WindowError("cannot start the UI layer on the window");
    }
#ifdef __EMSCRIPTEN__
    constexpr const char* GLSL_VERSION = "#version 300 es";  // WebGL2
#else
    constexpr const char* GLSL_VERSION = "#version 330 core";
#endif
    if (!ImGui_ImplOpenGL3_Init(GLSL_VERSION)) {
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        throw WindowError("cannot start the UI layer's OpenGL backend");
    }

    // The default font is a bitmap design: rasterise it at a whole multiple of its size at or
    // just above its size on screen (points x pixel ratio), then scale it down to the UI size.
    const float startScale = UiScaleFor(window.windowSize());
    _atlasScale = std::max(1.0f, std::ceil(startScale * window.pixelRatio() - 0.05f));
    const std::string sans = FindFont("DejaVuSans.ttf");
    const std::string mono = FindFont("DejaVuSansMono-Bold.ttf");
    const std::string bold = FindFont("DejaVuSans-Bold.ttf");
    _systemFonts = !sans.empty() && !mono.empty() && !bold.empty();
    if (_systemFonts) {
        ImFontConfig config;
        config.OversampleH = 2;
        _uiFont = io.Fonts->AddFontFromFileTTF(sans.c_str(), 15.0f * _atlasScale, &config, GLYPH_RANGES);
        _textFont = io.Fonts->AddFontFromFileTTF(mono.c_str(), LARGE_FONT_PIXELS, &config, GLYPH_RANGES);
        _labelFont = io.Fonts->AddFontFromFileTTF(bold.c_str(), LARGE_FONT_PIXELS, &config, GLYPH_RANGES);
        _systemFonts = _uiFont != nullptr && _textFont != nullptr && _labelFont != nullptr;
    }
    if (!_systemFonts) {
        io.Fonts->Clear();
        ImFontConfig font;
        font.SizePixels = 13.0f * _atlasScale;
        _uiFont = _textFont = _labelFont = io.Fonts->AddFontDefault(&font);
    }
    io.FontDefault = _uiFont;
    io.Fonts->Build();
    if (const ImFontGlyph* glyph = _textFont->FindGlyph('M');
        glyph != nullptr && _textFont->FontSize > 0.0f) {
        _textAdvance = glyph->AdvanceX / _textFont->FontSize;
    }
    UpdateScale();
}

ImGuiLayer::~ImGuiLayer() {
    if (_frameOpen) ImGui::EndFrame();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

void ImGuiLayer::UpdateScale() {
    const float wanted = UiScaleFor(_window.windowSize());
    // The panel font was rasterised at 15 px per point of scale for the built-in 13 px design.
    ImGui::GetIO().FontGlobalScale = wanted / _atlasScale * (_systemFonts ? 0.93f : 1.0f);
    if (std::abs(wanted - _styleScale) < 0.01f) return;
    // Paddings, spacings and rounding are sized in points with the text.
    ImGuiStyle& style = ImGui::GetStyle();
    style = ImGuiStyle();
    ImGui::StyleColorsDark(&style);
    style.ScaleAllSizes(wanted);
    _styleScale = wanted;
    _scale = wanted;
}

void ImGuiLayer::ProcessEvent(const SDL_Event& event) { ImGui_ImplSDL2_ProcessEvent(&event); }

void ImGuiLayer::NewFrame(const UiPointer* pointer) {
    if (_frameOpen) ImGui::EndFrame();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    if (pointer != nullptr) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pointer->position.x >= 0.0f ? ImVec2(pointer->position.x, pointer->position.y)
                                                  : ImVec2(-FLT_MAX, -FLT_MAX);
        // A press since the last frame counts as down for this one, so short clicks register.
        io.MouseDown[0] = pointer->down || pointer->pressed;
    }
    ImGui::NewFrame();
    _frameOpen = true;
}

void ImGuiLayer::Render() {
    if (!_frameOpen) return;
    ImGui::Render();
    _frameOpen = false;
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool ImGuiLayer::WantsKeyboard() const { return ImGui::GetIO().WantTextInput; }

bool ImGuiLayer::WantsPointer() const { return ImGui::GetIO().WantCaptureMouse; }

}  // namespace Platform
