# The device player on SDL2_mixer. Included from platform/CMakeLists.txt; the PkgConfig targets
# come from the root CMakeLists.txt. SDL_mixer is opened with dlopen when the player opens, so
# only its header is taken here, not the library.
add_library(plum_sdl_audio STATIC "${CMAKE_CURRENT_LIST_DIR}/SdlMixerAudio.cpp")
target_include_directories(plum_sdl_audio PRIVATE
  $<TARGET_PROPERTY:PkgConfig::SDL2_MIXER,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(plum_sdl_audio
  PUBLIC plum_audio
  PRIVATE PkgConfig::SDL2 ${CMAKE_DL_LIBS}
)
