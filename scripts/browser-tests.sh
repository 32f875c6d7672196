#!/usr/bin/env bash
# The browser lanes: the page in build/web played through in headless Chromium by touch and in
# WebKitGTK by mouse, each screen matched against the desktop's picture of the same moment, the
# saved JPEG caught as a download. Chromium plays it on a second visit with the server gone, from
# what the page's service worker kept (after an older build's visit, which this build replaces),
# then opens her album again from the browser's database, carries the tools with the finger down,
# checks the stage's fit at other shapes and the downloaded pictures
# (tests/browser/pictures_in_browser.py). Needs the desktop build (build/debug, for the desktop's
# pictures) and the page (build/web); ./run-tests builds both before it runs this.
#
#   scripts/browser-tests.sh                  both lanes
#   scripts/browser-tests.sh chromium|webkit  one of them
#
# Pictures and figures go to build/browser/ (desktop/, web/ and webkit/, each with timings.json;
# the drag file's in drag/, the fit's in fit-WxH/, the phone's in web-390x844/, the other
# clients' in clients/).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=build/browser
engines=("$@")
[[ $# -gt 0 ]] || engines=(chromium webkit)
for engine in "${engines[@]}"; do
  case "$engine" in chromium|webkit) ;; *) echo "usage: $0 [chromium|webkit]" >&2; exit 2 ;; esac
done
rm -rf "$out"

# The desktop's pictures of a file: the same file played by the scenario runner.
desktop() {
  local scenario=$1 dir=$2
  mkdir -p "$dir"
  (cd "$dir" &&
    LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" "$root/build/debug/app/plum-scenarios" "$root/$scenario")
}

chromium() {
  # The playthrough by a finger, offline; then her album opened again from the browser's database.
  /usr/bin/python3 tests/browser/play_in_browser.py build/web tests/browser/playthrough.scn "$out/desktop" "$out/web" \
    --offline --album-reload
  # Again on a phone's tall page, without the pictures: the saved picture's pixels are its own,
  # whatever the page's size.
  /usr/bin/python3 tests/browser/play_in_browser.py build/web tests/browser/playthrough.scn "$out/desktop" "$out/web-390x844" \
    --size 390 844 --no-pictures
  # The other two clients, drawn in their colours by the page.
  desktop tests/browser/clients.scn "$out/clients/desktop"
  /usr/bin/python3 tests/browser/play_in_browser.py build/web tests/browser/clients.scn "$out/clients/desktop" "$out/clients/web"
  # The wash and the first styling visit with the finger kept down, the hint hand showing the way.
  desktop tests/browser/drag.scn "$out/drag/desktop"
  /usr/bin/python3 tests/browser/play_in_browser.py build/web tests/browser/drag.scn "$out/drag/desktop" "$out/drag/web"
  # The stage's fit on a portrait tablet and a wide screen: the page against the desktop's picture
  # at the same size, and the stage's rectangle in it against the desktop's at 800 x 600 (the
  # title of the playthrough, the same moment of the same run).
  for size in "768 1024" "1920 1080"; do
    read -r w h <<<"$size"
    fit="$out/fit-${w}x$h"
    mkdir -p "$fit"
    { echo "screen $w $h"; cat tests/browser/fit.scn; } >"$fit/fit.scn"
    desktop "$fit/fit.scn" "$fit/desktop"
    /usr/bin/python3 tests/browser/play_in_browser.py build/web tests/browser/fit.scn "$fit/desktop" "$fit/web" \
      --size "$w" "$h" --stage-shots "$out/desktop"
  done
  # Downloaded pictures on the page: shown, or refused as the desktop refuses them, by its workers.
  /usr/bin/python3 tests/browser/pictures_in_browser.py build/web
}

webkit() {
  # The page, played by a mouse, in WebKit's own browser on a display of its own. WebKit's
  # processes warn that they find no session bus: those lines are left out.
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    /usr/bin/python3 tests/browser/play_in_browser.py build/web tests/browser/playthrough.scn "$out/desktop" "$out/webkit" \
    --engine webkit 2> >(grep -v -e 'Unable to get session D-Bus address' -e '^$' >&2)
}

desktop tests/browser/playthrough.scn "$out/desktop"
for engine in "${engines[@]}"; do
  "$engine"
  echo "browser lane ($engine): passed"
done
