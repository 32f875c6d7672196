# The device player on SDL2_mixer. Included from platform/CMakeLists.txt; the PkgConfig targets
# come from the root CMakeLists.txt.
add_library(plum_sdl_audio STATIC "${CMAKE_CURRENT_LIST_DIR}/SdlMixerAudio.cpp")
target_link_libraries(plum_sdl_audio
  PUBLIC plum_audio
  PRIVATE PkgConfig::SDL2 PkgConfig::SDL2_MIXER
)
