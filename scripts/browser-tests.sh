#!/usr/bin/env bash
# The browser lane: the page in build/web played through by touch in headless Chromium, each
# screen matched against the desktop's picture of the same moment, the saved JPEG caught as a
# download. Needs the desktop build (build/debug, for the desktop's pictures) and the page
# (build/web); ./run-tests builds both before it runs this.
#
# Pictures and figures go to build/browser/ (desktop/, web/, web/timings.json).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=build/browser
rm -rf "$out"

# Each file: the desktop's pictures (the same file played by the scenario runner), then the page,
# played by a finger. The playthrough's land in desktop/ and web/, the others' in a folder of
# their own name.
play() {
  local scenario=$1 dir=$2
  mkdir -p "$dir/desktop" "$dir/web"
  (cd "$dir/desktop" &&
    LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" "$root/build/debug/app/plum-twist" --scenario "$root/$scenario")
  /usr/bin/python3 tests/browser/play_in_browser.py build/web "$scenario" "$dir/desktop" "$dir/web"
}
play tests/browser/playthrough.scn "$out"
# The wash and the first styling visit with the finger kept down, the hint hand showing the way.
play tests/browser/drag.scn "$out/drag"

echo "browser lane: passed"
