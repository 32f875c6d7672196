#!/usr/bin/env bash
# The browser lanes: the page in build/web played through in headless Chromium by touch and in
# WebKitGTK by mouse, each screen matched against the desktop's picture of the same moment, the
# saved JPEG caught as a download. Chromium plays it on a second visit with the server gone, from
# what the page's service worker kept (after an older build's visit, which this build replaces).
# Needs the desktop build (build/debug, for the desktop's pictures) and the page (build/web);
# ./run-tests builds both before it runs this.
#
#   scripts/browser-tests.sh                  both lanes
#   scripts/browser-tests.sh chromium|webkit  one of them
#
# Pictures and figures go to build/browser/ (desktop/, web/ and webkit/, each with timings.json).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scenario=tests/browser/playthrough.scn
out=build/browser
engines=("$@")
[[ $# -gt 0 ]] || engines=(chromium webkit)
for engine in "${engines[@]}"; do
  case "$engine" in chromium|webkit) ;; *) echo "usage: $0 [chromium|webkit]" >&2; exit 2 ;; esac
done
rm -rf "$out"
mkdir -p "$out/desktop"

# The desktop's pictures: the same file played by the scenario runner.
(cd "$out/desktop" &&
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" "$root/build/debug/app/plum-twist" --scenario "$root/$scenario")

for engine in "${engines[@]}"; do
  if [[ $engine == chromium ]]; then
    # The page, played by a finger, offline.
    /usr/bin/python3 tests/browser/play_in_browser.py build/web "$scenario" "$out/desktop" "$out/web" --offline
  else
    # The page, played by a mouse, in WebKit's own browser on a display of its own. WebKit's
    # processes warn that they find no session bus: those lines are left out.
    xvfb-run -a -s "-screen 0 1280x1024x24" \
      /usr/bin/python3 tests/browser/play_in_browser.py build/web "$scenario" "$out/desktop" "$out/webkit" --engine webkit \
      2> >(grep -v -e 'Unable to get session D-Bus address' -e '^$' >&2)
  fi
  echo "browser lane ($engine): passed"
done
