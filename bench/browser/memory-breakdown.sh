#!/usr/bin/env bash
# Where the page's renderer keeps its bytes at 1920 x 1080 (or W H), by Chromium's memory-infra:
# the browser lane's playthrough without its pictures, traced with a detailed memory dump every
# 3 s for its first 50 s (the title, the wash, the styling screen with its tools dragged; the trace
# must end before the play does, or the browser quits before writing it), then
# the dumps read by memory_breakdown.py. The trace makes the renderer larger than an untraced run.
#   bench/browser/memory-breakdown.sh [W H]     (needs build/web: ./play-web --build-only)
set -euo pipefail
cd "$(dirname "$0")/../.."
w=${1:-1920}
h=${2:-1080}
out=build/browser-memory-${w}x${h}
mkdir -p "$out"
rm -f "$out/trace.json"
cat > "$out/trace-config.json" <<JSON
{"trace_config": {"record_mode": "record-until-full", "trace_buffer_size_in_kb": 400000,
  "included_categories": ["disabled-by-default-memory-infra"], "excluded_categories": ["*"],
  "memory_dump_config": {"triggers": [{"mode": "detailed", "periodic_interval_ms": 3000}]}},
 "startup_duration": 50, "result_file": "$PWD/$out/trace.json"}
JSON
PLUM_CHROMIUM_ARGS="--trace-config-file=$PWD/$out/trace-config.json
--trace-startup-format=json" \
  /usr/bin/python3 tests/browser/play_in_browser.py build/web tests/browser/playthrough.scn "$out" "$out" \
  --size "$w" "$h" --no-pictures
/usr/bin/python3 bench/browser/memory_breakdown.py "$out/trace.json"
