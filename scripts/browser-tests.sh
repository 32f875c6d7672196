#!/usr/bin/env bash
# The browser lane: the page in build/web played through by touch in headless Chromium, each
# screen matched against the desktop's picture of the same moment, the saved JPEG caught as a
# download. Needs the desktop build (build/debug, for the desktop's pictures) and the page
# (build/web); ./run-tests builds both before it runs this.
#
# Pictures and figures go to build/browser/ (desktop/, web/, web/timings.json; the fit's in
# fit-WxH/, the other clients' in clients/).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scenario=tests/browser/playthrough.scn
out=build/browser
rm -rf "$out"
mkdir -p "$out/desktop" "$out/web"

# The desktop's pictures: the same file played by the scenario runner.
(cd "$out/desktop" &&
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" "$root/build/debug/app/plum-twist" --scenario "$root/$scenario")

# The page, played by a finger; then her album opened again from the browser's database.
/usr/bin/python3 tests/browser/play_in_browser.py build/web "$scenario" "$out/desktop" "$out/web" --album-reload

# The other two clients, drawn in their colours by the page.
mkdir -p "$out/clients/desktop" "$out/clients/web"
(cd "$out/clients/desktop" &&
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" "$root/build/debug/app/plum-twist" --scenario "$root/tests/browser/clients.scn")
/usr/bin/python3 tests/browser/play_in_browser.py build/web tests/browser/clients.scn "$out/clients/desktop" "$out/clients/web"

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

echo "browser lane: passed"
