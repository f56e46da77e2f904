#!/usr/bin/env bash
# Dear ImGui for the browser build: the core as a static library and headers, as Debian's
# libimgui-dev has them; its SDL2 and OpenGL3 backend sources go to backends/, where the window
# module builds them against the browser's SDL2 and WebGL2.
PACKAGE=imgui VERSION=1.86+ds-1
source "$(dirname "$0")/common.sh"
zh_dep_begin
mkdir -p "$WORK/obj" "$PREFIX/include/imgui" "$PREFIX/backends"
for unit in imgui imgui_draw imgui_tables imgui_widgets; do
    zh_step em++ -O2 -c "$SRC/$unit.cpp" -o "$WORK/obj/$unit.o"
done
zh_step emar rcs "$PREFIX/lib/libimgui.a" "$WORK/obj/"*.o
cp "$SRC"/*.h "$PREFIX/include/imgui/"
cp "$SRC"/backends/imgui_impl_sdl.* "$SRC"/backends/imgui_impl_opengl3.* "$PREFIX/backends/"
cp "$SRC"/backends/imgui_impl_opengl3_loader.h "$PREFIX/backends/" 2>/dev/null || true
zh_dep_done
