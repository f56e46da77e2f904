# The browser build's libraries: the same imported targets the desktop build finds on the system
# (dependencies.cmake), made from the WebAssembly builds of Debian's source packages that
# scripts/web/ caches under ZH_WEB_CACHE, and from the system's header-only packages.
if(DEFINED ENV{ZH_WEB_CACHE})
  set(_zh_web_cache_default "$ENV{ZH_WEB_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_zh_web_cache_default "$ENV{XDG_CACHE_HOME}/zombie-horde-web")
else()
  set(_zh_web_cache_default "$ENV{HOME}/.cache/zombie-horde-web")
endif()
set(ZH_WEB_CACHE "${_zh_web_cache_default}" CACHE PATH "Where scripts/web/ keeps the browser dependency builds")

# zh_web_dep(<var> <package>): the prefix of one cached dependency build, at the Debian version
# its build script (scripts/web/<package>.sh) pins.
function(zh_web_dep var package)
  file(STRINGS "${PROJECT_SOURCE_DIR}/scripts/web/${package}.sh" pin REGEX "^PACKAGE=${package} VERSION=")
  string(REGEX REPLACE "^.* VERSION=" "" version "${pin}")
  string(REGEX REPLACE "[:~]" "_" key "${package}-${version}")
  set(prefix "${ZH_WEB_CACHE}/${key}")
  if(version STREQUAL "" OR NOT EXISTS "${prefix}/.done")
    message(FATAL_ERROR "the browser build of ${package} ${version} is missing from ${prefix}: run scripts/web.sh")
  endif()
  set(${var} "${prefix}" PARENT_SCOPE)
endfunction()

zh_web_dep(ZH_WEB_ZLIB zlib)
zh_web_dep(ZH_WEB_SSL openssl)
zh_web_dep(ZH_WEB_SQLITE sqlite3)
zh_web_dep(ZH_WEB_PUGI pugixml)
zh_web_dep(ZH_WEB_BULLET bullet)
zh_web_dep(ZH_WEB_SDL libsdl2)
zh_web_dep(ZH_WEB_GMP gmp)
zh_web_dep(ZH_WEB_IMGUI imgui)
if(ZH_BUILD_BENCH)
  zh_web_dep(ZH_WEB_BENCHMARK benchmark)
endif()
if(ZH_BUILD_TESTS)
  zh_web_dep(ZH_WEB_GTEST googletest)
endif()

function(zh_web_library target)
  cmake_parse_arguments(L "" "" "INCLUDES;LIBS;OPTIONS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  if(L_INCLUDES)
    target_include_directories(${target} SYSTEM INTERFACE ${L_INCLUDES})
  endif()
  if(L_LIBS)
    target_link_libraries(${target} INTERFACE ${L_LIBS})
  endif()
  if(L_OPTIONS)
    target_link_options(${target} INTERFACE ${L_OPTIONS})
  endif()
endfunction()

# Header-only packages come from the system, each through a folder of its own, so that the
# compiler never searches the host's /usr/include as a whole.
set(ZH_WEB_HEADERS "${PROJECT_BINARY_DIR}/web-headers")
file(MAKE_DIRECTORY "${ZH_WEB_HEADERS}")
foreach(entry nlohmann glm CLI stb/stb_image_write.h)
  get_filename_component(link_name "${entry}" NAME)
  if(NOT EXISTS "/usr/include/${entry}")
    message(FATAL_ERROR "/usr/include/${entry} is missing: run scripts/setup.sh")
  endif()
  file(CREATE_LINK "/usr/include/${entry}" "${ZH_WEB_HEADERS}/${link_name}" SYMBOLIC)
endforeach()

# The code reports failures with exceptions; the browser build catches them as the desktop does,
# with WebAssembly's own exception handling (JavaScript-based catching costs every call).
set(ZH_WEB_EXCEPTIONS -fwasm-exceptions CACHE STRING "Exception handling of the browser build")
add_compile_options(${ZH_WEB_EXCEPTIONS})
add_link_options(${ZH_WEB_EXCEPTIONS})
# Sequences hand control from one coroutine to the next by tail call (symmetric transfer), which
# WebAssembly has as its tail-call feature (in every current browser and Node.js).
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
# What this release's C++ library and C library lack, the browser platform supplies in
# platform/web/include: floating-point to_chars/from_chars and bit_cast (included first everywhere), the
# standard <coroutine> names (over the compiler's coroutines), a stack walk that finds nothing,
# the ABI's class type-info records (cxxabi.h), and GL/glew.h for WebGL2.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/platform/web/include)
include_directories(AFTER SYSTEM ${EMSCRIPTEN_ROOT_PATH}/system/lib/libcxxabi/src)
add_compile_options(
  "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/platform/web/include/libcxx_gaps.hpp>"
  "$<$<COMPILE_LANGUAGE:CXX>:-fcoroutines-ts>"
  "$<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>")

# No threads in the page: code that would start one is told so at run time.
zh_web_library(Threads::Threads)
zh_web_library(nlohmann_json::nlohmann_json INCLUDES ${ZH_WEB_HEADERS})
zh_web_library(glm::glm INCLUDES ${ZH_WEB_HEADERS})
zh_web_library(CLI11::CLI11 INCLUDES ${ZH_WEB_HEADERS})
zh_web_library(ZLIB::ZLIB INCLUDES ${ZH_WEB_ZLIB}/include LIBS ${ZH_WEB_ZLIB}/lib/libz.a)
zh_web_library(OpenSSL::Crypto INCLUDES ${ZH_WEB_SSL}/include LIBS ${ZH_WEB_SSL}/lib/libcrypto.a)
zh_web_library(SQLite::SQLite3 INCLUDES ${ZH_WEB_SQLITE}/include LIBS ${ZH_WEB_SQLITE}/lib/libsqlite3.a)
zh_web_library(pugixml::pugixml INCLUDES ${ZH_WEB_PUGI}/include LIBS ${ZH_WEB_PUGI}/lib/libpugixml.a)
zh_web_library(zh::bullet INCLUDES ${ZH_WEB_BULLET}/include/bullet
  LIBS ${ZH_WEB_BULLET}/lib/libBulletDynamics.a ${ZH_WEB_BULLET}/lib/libBulletCollision.a
       ${ZH_WEB_BULLET}/lib/libLinearMath.a)
zh_web_library(SDL2::SDL2 INCLUDES ${ZH_WEB_SDL}/include/SDL2 LIBS ${ZH_WEB_SDL}/lib/libSDL2.a)
zh_web_library(PkgConfig::GMPXX INCLUDES ${ZH_WEB_GMP}/include
  LIBS ${ZH_WEB_GMP}/lib/libgmpxx.a ${ZH_WEB_GMP}/lib/libgmp.a)
zh_web_library(PkgConfig::IMGUI INCLUDES ${ZH_WEB_IMGUI}/include/imgui ${ZH_WEB_IMGUI}/backends
  LIBS ${ZH_WEB_IMGUI}/lib/libimgui.a)
set(ZH_IMGUI_BACKENDS "${ZH_WEB_IMGUI}/backends")
# WebGL2 is OpenGL ES 3.0; GL/glew.h maps the renderer's few desktop-only calls onto it.
zh_web_library(OpenGL::GL OPTIONS "SHELL:-s MIN_WEBGL_VERSION=2" "SHELL:-s MAX_WEBGL_VERSION=2")
zh_web_library(PkgConfig::GLEW)

if(ZH_BUILD_BENCH)
  zh_web_library(benchmark::benchmark INCLUDES ${ZH_WEB_BENCHMARK}/include LIBS ${ZH_WEB_BENCHMARK}/lib/libbenchmark.a)
  zh_web_library(benchmark::benchmark_main LIBS ${ZH_WEB_BENCHMARK}/lib/libbenchmark_main.a benchmark::benchmark)
endif()

if(ZH_BUILD_TESTS)
  zh_web_library(GTest::gtest INCLUDES ${ZH_WEB_GTEST}/include LIBS ${ZH_WEB_GTEST}/lib/libgtest.a)
  zh_web_library(GTest::gtest_main LIBS ${ZH_WEB_GTEST}/lib/libgtest_main.a GTest::gtest)
  zh_web_library(GTest::gmock INCLUDES ${ZH_WEB_GTEST}/include LIBS ${ZH_WEB_GTEST}/lib/libgmock.a GTest::gtest)
endif()

# stb ships its PNG writer as a header; the desktop takes the implementation from Debian's
# shared library, the page from this one unit.
file(WRITE "${ZH_WEB_HEADERS}/stb_image_write.c"
  "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n")
add_library(zh_web_stb STATIC "${ZH_WEB_HEADERS}/stb_image_write.c")
target_include_directories(zh_web_stb SYSTEM PUBLIC ${ZH_WEB_HEADERS})
add_library(PkgConfig::ZH_STB ALIAS zh_web_stb)

# zh_web_app(<target>): links the game as the page's script (<target>.js, .wasm and .data; the
# page itself is web/index.html). The browser calls the windowed run's frame once per animation
# frame (platform/window/browser_frame_loop.hpp).
function(zh_web_app target)
  file(WRITE "${PROJECT_BINARY_DIR}/web-library-functions.json" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    "SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s INITIAL_MEMORY=67108864"
    "SHELL:-s FORCE_FILESYSTEM=1" "-lidbfs.js"
    "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain','ccall','addRunDependency','removeRunDependency']"
    "SHELL:-s INVOKE_RUN=0" "SHELL:-s EXIT_RUNTIME=0"
    # SDL's Web Audio output resumes its audio context on the first gesture, and calls its mixer,
    # through these helpers (named in a file: a '$' does not survive the link command's quoting).
    "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_BINARY_DIR}/web-library-functions.json"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets")
endfunction()

# zh_web_node_tool(<target>): a program run under Node.js (the benchmarks), reading and writing
# the host's files directly, as its native build does.
function(zh_web_node_tool target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE "SHELL:-s NODERAWFS=1" "SHELL:-s ALLOW_MEMORY_GROWTH=1"
    "SHELL:-s INITIAL_MEMORY=67108864" "SHELL:-s ENVIRONMENT=node")
endfunction()
