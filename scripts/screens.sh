#!/usr/bin/env bash
# The screens tour: a picture of every screen of a playthrough (the terms dialog, title,
# instructions, washing before and after, styling, colour, make-up with its lips panel and done,
# the dress-up's last page, the rate prompt, the end screen, the leave question) for each of the
# three clients, at 800 x 600 and 1920 x 1080, on the desktop (the scenario runner) and on the page
# (headless Chromium, by touch). Each page picture is also matched against the desktop's of the
# same moment (tests/browser/play_in_browser.py).
#
#   scripts/screens.sh OUTDIR              both
#   scripts/screens.sh OUTDIR desktop      the desktop's pictures alone (a few seconds)
#   scripts/screens.sh OUTDIR page         both, keeping only the page's (it needs the desktop's)
#
# Writes OUTDIR/{desktop|page}-{W}x{H}-client{N}-{NN}-{screen}.png, after taking out the pictures
# of that form an earlier tour left there. The desktop's are the same pixels on every run (the
# runner's clock and random source are its own), so two tours, before and after a change, can be
# compared file by file (`cmp`) to show that it changes no pixel; the page's run on the
# browser's clock and are only as like each other as the tolerance of that match.
# Needs build/debug (and for the page build/web): cmake --build --preset debug, scripts/web-tests.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 OUTDIR [desktop|page|both]" >&2
  exit 2
fi
out=$1
lanes=${2:-both}
case "$lanes" in desktop|page|both) ;; *) echo "usage: $0 OUTDIR [desktop|page|both]" >&2; exit 2 ;; esac
runner=$root/build/debug/app/plum-scenarios
[[ -x "$runner" ]] || { echo "$0: no $runner (cmake --build --preset debug)" >&2; exit 1; }
if [[ "$lanes" != desktop && ! -f "$root/build/web/index.html" ]]; then
  echo "$0: no build/web (scripts/web-tests.sh)" >&2
  exit 1
fi

mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -f "$out"/desktop-*x*-client?-??-*.png "$out"/page-*x*-client?-??-*.png

sizes=("800 600" "1920 1080")
clients=(1 2 3)

# One file for each client and size: the tour with her portrait tapped and its pictures named
# W x H, client N; the desktop's has the size on its first line, the page is given it.
for size in "${sizes[@]}"; do
  read -r w h <<<"$size"
  for n in "${clients[@]}"; do
    name=${w}x$h-client$n
    sed -e "s/CLIENT/$n/g" -e "s/^screenshot /screenshot $name-/" tests/screens/tour.scn >"$work/$name.scn"
    { echo "screen $w $h"; cat "$work/$name.scn"; } >"$work/desktop-$name.scn"
  done
done

mkdir -p "$work/desktop"
(cd "$work/desktop" &&
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" "$runner" "$work"/desktop-*.scn >"$work/desktop.log" 2>&1) ||
  { cat "$work/desktop.log" >&2; exit 1; }
if [[ "$lanes" != page ]]; then
  for f in "$work/desktop"/*.png; do cp "$f" "$out/desktop-$(basename "$f")"; done
fi

# The page: the three clients of one size at once (the tour is mostly waiting on the page's clock).
page() {
  local name=$1 w=$2 h=$3
  /usr/bin/python3 tests/browser/play_in_browser.py build/web "$work/$name.scn" "$work/desktop" "$work/page-$name" \
    --size "$w" "$h" >"$work/page-$name.log" 2>&1
}
if [[ "$lanes" != desktop ]]; then
  for size in "${sizes[@]}"; do
    read -r w h <<<"$size"
    pids=()
    for n in "${clients[@]}"; do
      page "${w}x$h-client$n" "$w" "$h" &
      pids+=($!)
    done
    failed=0
    for i in "${!clients[@]}"; do
      name=${w}x$h-client${clients[$i]}
      if wait "${pids[$i]}"; then
        for f in "$work/page-$name/$name"-*.png; do cp "$f" "$out/page-$(basename "$f")"; done
      else
        cat "$work/page-$name.log" >&2
        failed=1
      fi
    done
    [[ $failed -eq 0 ]] || exit 1
  done
fi
shopt -s nullglob
pictures=("$out"/desktop-*x*-client?-??-*.png "$out"/page-*x*-client?-??-*.png)
echo "screens tour: ${#pictures[@]} pictures in $out"
