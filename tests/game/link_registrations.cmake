# Templates and scenes name component types only in their data, so a test that loads them needs
# every registering object file linked, also those it never calls: link the listed static
# modules whole (they stay on the normal link line for their own dependencies).
function(zh_link_registrations target)
  if(NOT TARGET ${target})
    return()
  endif()
  target_link_libraries(${target} PRIVATE ${ARGN})
  zh_link_modules_whole(${target} ${ARGN})
endfunction()

# The modules whose types the horde's templates name.
set(ZH_HORDE_TEMPLATE_MODULES game_actors game_enemies game_abilities game_level game_props
    platform_presentation platform_render platform_physics platform_scene)
