#!/usr/bin/env bash
# Figures of the page while costly pictures arrive, in headless Chromium: for each, the longest
# time between frames, the time to its answer and whether it showed (tests/browser/
# pictures_in_browser.py tells the pictures and how).
#   bench/browser/picture-figures.sh [PAGE_DIR]     (default build/web: ./play-web --build-only)
set -euo pipefail
cd "$(dirname "$0")/../.."
/usr/bin/python3 tests/browser/pictures_in_browser.py "${1:-build/web}" --figures
