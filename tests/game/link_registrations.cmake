# Templates and scenes name component types only in their data, so a test that loads them needs
# every registering object file linked, also those it never calls: link the listed static
# modules whole (they stay on the normal link line for their own dependencies).
function(zh_link_registrations target)
  if(NOT TARGET ${target})
    return()
  endif()
  set(archives)
  foreach(module IN LISTS ARGN)
    get_target_property(type ${module} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND archives "$<TARGET_FILE:${module}>")
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE ${ARGN})
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${archives} "LINKER:--no-whole-archive")
endfunction()

# The modules whose types the horde's templates name.
set(ZH_HORDE_TEMPLATE_MODULES game_actors game_enemies game_abilities game_level game_props
    platform_presentation platform_render platform_physics platform_scene)
