#!/usr/bin/env bash
# The browser lane: the page in build/web played through by touch in headless Chromium, each
# screen matched against the desktop's picture of the same moment, the saved JPEG caught as a
# download; then downloaded pictures on the page (tests/browser/pictures_in_browser.py).
# Needs the desktop build (build/debug, for the desktop's pictures) and the page
# (build/web); ./run-tests builds both before it runs this.
#
# Pictures and figures go to build/browser/ (desktop/, web/, web/timings.json; the fit's in
# fit-WxH/).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=build/browser
rm -rf "$out"

# Each file: the desktop's pictures (the same file played by the scenario runner), then the page,
# played by a finger. The playthrough's land in desktop/ and web/, the others' in a folder of
# their own name. Further arguments go to the page's player.
play() {
  local scenario=$1 dir=$2
  shift 2
  mkdir -p "$dir/desktop" "$dir/web"
  (cd "$dir/desktop" &&
    LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" "$root/build/debug/app/plum-twist" --scenario "$root/$scenario")
  /usr/bin/python3 tests/browser/play_in_browser.py build/web "$scenario" "$dir/desktop" "$dir/web" "$@"
}
# The playthrough by a finger; then her album opened again from the browser's database.
play tests/browser/playthrough.scn "$out" --album-reload
# The wash and the first styling visit with the finger kept down, the hint hand showing the way.
play tests/browser/drag.scn "$out/drag"
# The stage's fit on a portrait tablet and a wide screen: the page against the desktop's picture
# at the same size, and the stage's rectangle in it against the desktop's at 800 x 600 (the
# title of the playthrough, the same moment of the same run).
for size in "768 1024" "1920 1080"; do
  read -r w h <<<"$size"
  fit="$out/fit-${w}x$h"
  mkdir -p "$fit/desktop" "$fit/web"
  { echo "screen $w $h"; cat tests/browser/fit.scn; } >"$fit/fit.scn"
  (cd "$fit/desktop" &&
    LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" "$root/build/debug/app/plum-twist" --scenario "$root/$fit/fit.scn")
  /usr/bin/python3 tests/browser/play_in_browser.py build/web tests/browser/fit.scn "$fit/desktop" "$fit/web" \
    --size "$w" "$h" --stage-shots "$out/desktop"
done

# Downloaded pictures on the page: shown, or refused as the desktop refuses them, by its workers.
/usr/bin/python3 tests/browser/pictures_in_browser.py build/web

echo "browser lane: passed"
