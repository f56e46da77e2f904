# Modules: every folder under a layer (platform/scene, framework/numbers, ...) is one static
# library named <layer>_<folder>, built from all .cpp files below it. The layer target
# (`platform`, `framework`, `game`) links every module of its layer.
#
# The include direction game -> framework -> platform is enforced here: a module may depend
# only on modules of its own layer or of a lower layer, so a wrong include cannot link.

set(ZH_LAYERS platform framework game)

add_library(zh_warnings INTERFACE)
target_compile_options(zh_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wconversion -Wsign-conversion -Wdouble-promotion
  -Wformat=2 -Wimplicit-fallthrough)
# GCC 12 at -O3 reports -Wrestrict (and similar) inside libstdc++'s own string code, for calls
# that cannot overlap (a known false positive of that release); our code gains nothing from them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(zh_warnings INTERFACE -Wno-restrict)
endif()
if(ZH_WARNINGS_AS_ERRORS)
  target_compile_options(zh_warnings INTERFACE -Werror)
endif()

function(_zh_layer_rank layer out)
  list(FIND ZH_LAYERS "${layer}" rank)
  if(rank EQUAL -1)
    message(FATAL_ERROR "unknown layer '${layer}'")
  endif()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

# The browser build: `name_web.cpp` is built only for the browser, where it takes the place of
# `name.cpp` beside it (if there is one); the desktop build leaves every `*_web.cpp` out.
function(zh_select_platform_sources list_var)
  set(selected)
  foreach(source IN LISTS ${list_var})
    if(source MATCHES "_web\\.cpp$")
      if(EMSCRIPTEN)
        list(APPEND selected ${source})
      endif()
      continue()
    endif()
    string(REGEX REPLACE "\\.cpp$" "_web.cpp" web_twin "${source}")
    if(EMSCRIPTEN AND EXISTS "${web_twin}")
      continue()
    endif()
    list(APPEND selected ${source})
  endforeach()
  set(${list_var} ${selected} PARENT_SCOPE)
endfunction()

# zh_module(<name> LAYER <layer> [DEPS <modules>...] [LIBS <third-party targets>...])
function(zh_module name)
  cmake_parse_arguments(M "" "LAYER" "DEPS;LIBS" ${ARGN})
  _zh_layer_rank(${M_LAYER} own_rank)
  set_property(GLOBAL PROPERTY ZH_MODULE_DEPS_${name} ${M_DEPS})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp)
  zh_select_platform_sources(sources)
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${M_DEPS} ${M_LIBS} PRIVATE zh_warnings)
  else()
    add_library(${name} INTERFACE ${headers})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${M_DEPS} ${M_LIBS})
  endif()
  set_property(GLOBAL PROPERTY ZH_MODULE_LAYER_${name} ${M_LAYER})
  set_property(GLOBAL APPEND PROPERTY ZH_LAYER_MODULES_${M_LAYER} ${name})
endfunction()

# Adds every module folder (one with a CMakeLists.txt) of the calling layer. Folder order does
# not matter: module dependencies are checked once all layers are known.
macro(zh_layer_folders)
  file(GLOB _zh_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _zh_children)
  foreach(_zh_child IN LISTS _zh_children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_zh_child}/CMakeLists.txt)
      add_subdirectory(${_zh_child})
    endif()
  endforeach()
endmacro()

function(zh_finish_layers)
  foreach(layer IN LISTS ZH_LAYERS)
    _zh_layer_rank(${layer} own_rank)
    get_property(mods GLOBAL PROPERTY ZH_LAYER_MODULES_${layer})
    foreach(mod IN LISTS mods)
      get_property(deps GLOBAL PROPERTY ZH_MODULE_DEPS_${mod})
      foreach(dep IN LISTS deps)
        get_property(dep_layer GLOBAL PROPERTY ZH_MODULE_LAYER_${dep})
        if(NOT dep_layer)
          message(FATAL_ERROR "module ${mod} depends on ${dep}, which no folder defines")
        endif()
        _zh_layer_rank(${dep_layer} dep_rank)
        if(dep_rank GREATER own_rank)
          message(FATAL_ERROR "module ${mod} (${layer}) may not depend on ${dep} (${dep_layer})")
        endif()
      endforeach()
    endforeach()
    add_library(${layer} INTERFACE)
    target_link_libraries(${layer} INTERFACE ${mods})
  endforeach()
endfunction()

# Components and settings assets register their type names from static initialisers in their
# own .cpp files, and data files may be the only thing that names a type: links every module of
# every layer whole into `target`, so that no registration is dropped with an otherwise
# unreferenced object file (the archives stay on the normal link line for their dependencies).
function(zh_link_every_module_whole target)
  set(modules)
  foreach(layer IN LISTS ZH_LAYERS)
    get_property(mods GLOBAL PROPERTY ZH_LAYER_MODULES_${layer})
    list(APPEND modules ${mods})
  endforeach()
  zh_link_modules_whole(${target} ${modules})
endfunction()

# zh_link_modules_whole(<target> <modules>...): links the static ones of `modules` whole into
# `target` (see above).
function(zh_link_modules_whole target)
  set(archives)
  foreach(mod IN LISTS ARGN)
    get_target_property(type ${mod} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND archives "$<TARGET_FILE:${mod}>")
    endif()
  endforeach()
  if(archives)
    target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${archives} "LINKER:--no-whole-archive")
  endif()
endfunction()

# zh_test(<name> LIBS <targets>...): one GoogleTest executable from the .cpp files of the
# calling test folder, registered with CTest test by test.
function(zh_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(STATUS "test ${name}: no sources yet, skipped")
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main zh_warnings)
  target_compile_definitions(${name} PRIVATE ZH_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             ZH_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(EMSCRIPTEN)
    # The browser build runs a test program whole, as WebAssembly under Node.js.
    zh_web_node_tool(${name})
    add_test(NAME ${name} COMMAND node --no-experimental-fetch $<TARGET_FILE:${name}>)
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${name}."
                       PROPERTIES ENVIRONMENT "ZH_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
