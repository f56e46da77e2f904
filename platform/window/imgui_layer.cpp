#include "platform/window/imgui_layer.hpp"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>

#include "platform/window/window.hpp"

namespace Platform {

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
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        throw WindowError("cannot start the UI layer's OpenGL backend");
    }

    // The default font is a bitmap design: rasterise it at a whole multiple of its size at or
    // just above its size on screen (points x pixel ratio), then scale it down to the UI size.
    const float startScale = UiScaleFor(window.windowSize());
    atlasScale_ = std::max(1.0f, std::ceil(startScale * window.pixelRatio() - 0.05f));
    ImFontConfig font;
    font.SizePixels = 13.0f * atlasScale_;
    io.Fonts->AddFontDefault(&font);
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
    ImGui::GetIO().FontGlobalScale = wanted / atlasScale_;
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

void ImGuiLayer::NewFrame() {
    if (frameOpen_) ImGui::EndFrame();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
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

} // namespace Platform
