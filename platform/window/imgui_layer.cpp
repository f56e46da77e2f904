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
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2027, 0x20AC, 0x20AC, 0};

constexpr float kLargeFontPixels = 64.0f;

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

ImGuiLayer::ImGuiLayer(Window& window) : window_(window) {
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
    constexpr const char* kGlslVersion = "#version 300 es";  // WebGL2
#else
    constexpr const char* kGlslVersion = "#version 330 core";
#endif
    if (!ImGui_ImplOpenGL3_Init(kGlslVersion)) {
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        throw WindowError("cannot start the UI layer's OpenGL backend");
    }

    // The default font is a bitmap design: rasterise it at a whole multiple of its size at or
    // just above its size on screen (points x pixel ratio), then scale it down to the UI size.
    const float startScale = UiScaleFor(window.windowSize());
    atlasScale_ = std::max(1.0f, std::ceil(startScale * window.pixelRatio() - 0.05f));
    const std::string sans = FindFont("DejaVuSans.ttf");
    const std::string mono = FindFont("DejaVuSansMono-Bold.ttf");
    const std::string bold = FindFont("DejaVuSans-Bold.ttf");
    systemFonts_ = !sans.empty() && !mono.empty() && !bold.empty();
    if (systemFonts_) {
        ImFontConfig config;
        config.OversampleH = 2;
        uiFont_ = io.Fonts->AddFontFromFileTTF(sans.c_str(), 15.0f * atlasScale_, &config, kGlyphRanges);
        textFont_ = io.Fonts->AddFontFromFileTTF(mono.c_str(), kLargeFontPixels, &config, kGlyphRanges);
        labelFont_ = io.Fonts->AddFontFromFileTTF(bold.c_str(), kLargeFontPixels, &config, kGlyphRanges);
        systemFonts_ = uiFont_ != nullptr && textFont_ != nullptr && labelFont_ != nullptr;
    }
    if (!systemFonts_) {
        io.Fonts->Clear();
        ImFontConfig font;
        font.SizePixels = 13.0f * atlasScale_;
        uiFont_ = textFont_ = labelFont_ = io.Fonts->AddFontDefault(&font);
    }
    io.FontDefault = uiFont_;
    io.Fonts->Build();
    if (const ImFontGlyph* glyph = textFont_->FindGlyph('M');
        glyph != nullptr && textFont_->FontSize > 0.0f) {
        textAdvance_ = glyph->AdvanceX / textFont_->FontSize;
    }
    UpdateScale();
}

ImGuiLayer::~ImGuiLayer() {
    if (frameOpen_) ImGui::EndFrame();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

void ImGuiLayer::UpdateScale() {
    const float wanted = UiScaleFor(window_.windowSize());
    // The panel font was rasterised at 15 px per point of scale for the built-in 13 px design.
    ImGui::GetIO().FontGlobalScale = wanted / atlasScale_ * (systemFonts_ ? 0.93f : 1.0f);
    if (std::abs(wanted - styleScale_) < 0.01f) return;
    // Paddings, spacings and rounding are sized in points with the text.
    ImGuiStyle& style = ImGui::GetStyle();
    style = ImGuiStyle();
    ImGui::StyleColorsDark(&style);
    style.ScaleAllSizes(wanted);
    styleScale_ = wanted;
    scale_ = wanted;
}

void ImGuiLayer::ProcessEvent(const SDL_Event& event) { ImGui_ImplSDL2_ProcessEvent(&event); }

void ImGuiLayer::NewFrame(const UiPointer* pointer) {
    if (frameOpen_) ImGui::EndFrame();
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
    frameOpen_ = true;
}

void ImGuiLayer::Render() {
    if (!frameOpen_) return;
    ImGui::Render();
    frameOpen_ = false;
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool ImGuiLayer::WantsKeyboard() const { return ImGui::GetIO().WantTextInput; }

bool ImGuiLayer::WantsPointer() const { return ImGui::GetIO().WantCaptureMouse; }

}  // namespace Platform
