#!/usr/bin/env bash
# A long run of one fuzz harness: scripts/fuzz.sh HARNESS [SECONDS [LIBFUZZER-FLAGS…]] (600 s by
# default; e.g. `-fork=1 -ignore_crashes=1` to go on past a finding).
# Builds the Clang lane if needed, then fuzzes at low priority from the harness's seeds and the
# corpus kept in build/debug-clang/fuzz-corpus/HARNESS, which grows from run to run. A finding is
# written beside the corpus as crash-*, leak-*, timeout-* or oom-*; replay it with
#   build/debug-clang/tests/fuzz/HARNESS FILE
set -euo pipefail
cd "$(dirname "$0")/.."
harness=${1:?"usage: scripts/fuzz.sh FeedTextFuzz|GateNumbersFuzz|MoreGamesFuzz|PictureFuzz|GameFuzz [SECONDS]"}
seconds=${2:-600}
shift $(( $# < 2 ? $# : 2 ))
[[ -d tests/fuzz/seeds/$harness ]] || { echo "no harness named $harness" >&2; exit 2; }
cmake --preset debug-clang >/dev/null
cmake --build --preset debug-clang --target "$harness"
corpus=build/debug-clang/fuzz-corpus/$harness
mkdir -p "$corpus"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
exec nice -n 10 "build/debug-clang/tests/fuzz/$harness" -max_total_time="$seconds" -rss_limit_mb=2048 \
  -timeout=20 -print_final_stats=1 -artifact_prefix="build/debug-clang/fuzz-corpus/$harness-" \
  "$@" "$corpus" "tests/fuzz/seeds/$harness"
