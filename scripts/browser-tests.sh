#!/usr/bin/env bash
# The browser lane: the page in build/web played through by touch in headless Chromium, each
# screen matched against the desktop's picture of the same moment, the saved JPEG caught as a
# download. Needs the desktop build (build/debug, for the desktop's pictures) and the page
# (build/web); ./run-tests builds both before it runs this.
#
# Pictures and figures go to build/browser/ (desktop/, web/, web/timings.json, web-390x844/).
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

# The page, played by a finger.
/usr/bin/python3 tests/browser/play_in_browser.py build/web "$scenario" "$out/desktop" "$out/web"
# Again on a phone's tall page, without the pictures: the saved picture's pixels are its own,
# whatever the page's size.
/usr/bin/python3 tests/browser/play_in_browser.py build/web "$scenario" "$out/desktop" "$out/web-390x844" \
  --size 390 844 --no-pictures

echo "browser lane: passed"
