# Settings of the WebAssembly build (Debian's emscripten, no ports: every library comes from the
# sysroot that scripts/install-web-deps.sh builds, found through CMAKE_FIND_ROOT_PATH and
# PKG_CONFIG_LIBDIR as the `web` preset sets them).

# Programs of this build that run under node (the tests, the sound exporter): they read and write
# the host's files directly, may grow their memory, and hand main's result to node as the exit code.
set(PLUM_NODE_LINK_OPTIONS -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

# emcc runs its JavaScript helpers with node, which finds acorn only through NODE_PATH; the
# launchers give it to every compile and link, whoever starts the build.
set(CMAKE_C_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

# The page ships optimised: every file of this build is compiled -Os without debug information,
# even under the `web` preset's Debug type (which the tests under node keep for its assertions:
# NDEBUG stays off, and the tests run the very code the page runs).
add_compile_options(-Os -g0)
