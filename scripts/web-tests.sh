#!/usr/bin/env bash
# The WebAssembly lane: installs what is missing (emscripten, the libraries built from Debian's
# source packages into build/web-deps), builds the game layer that needs no desktop binding into
# build/web, and runs its unit tests under node. Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-web-deps.sh
cmake --preset web >/dev/null
cmake --build --preset web
ctest --preset web "$@"
