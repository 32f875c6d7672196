#!/usr/bin/env bash
# `plum-twist --scenario FILE...` hands the files to the scenario runner beside the game's binary:
# word for word (a name with spaces and a semicolon is one file), with the runner's status, and
# never a runner found on PATH; the game's binary itself links none of the runner. Usage: check-scenario-handover.sh GAME_BINARY SCENARIO_FILE
set -euo pipefail
game=$1
good=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "handover: $*" >&2; exit 1; }
cd "$scratch"

# The game's binary carries none of the runner: no loopback server, no test pictures.
carried=$(nm -C "$game" | grep -E -m 3 "plum::runScenarios|plum::LoopbackServer|plum::makePng|httplib::" || true)
[[ -z "$carried" ]] || fail "the game's binary carries the scenario runner: $carried"

odd="$scratch/a file; echo no.scn"
cp "$good" "$odd"
printf 'start\nexpect screen 5\n' > "$scratch/fails.scn"

status=0
out=$("$game" --scenario "$odd" "$good") || status=$?
[[ $status == 0 ]] || fail "two passing files gave status $status: $out"
grep -qxF "2 passed, 0 failed" <<<"$out" || fail "the runner did not play both files: $out"

status=0
out=$("$game" --scenario "$good" "$scratch/fails.scn") || status=$?
[[ $status == 1 ]] || fail "a failing file gave status $status, not the runner's 1: $out"
grep -qxF "1 passed, 1 failed" <<<"$out" || fail "the failing file's count is missing: $out"

# The game alone in a folder, and a runner of the same name on PATH that must not be run.
mkdir alone bin
cp "$game" alone/plum-twist
printf '#!/bin/sh\ntouch "%s/ran-from-path"\n' "$scratch" > bin/plum-scenarios
chmod +x bin/plum-scenarios
status=0
err=$(PATH="$scratch/bin:$PATH" alone/plum-twist --scenario "$good" 2>&1 >/dev/null) || status=$?
[[ $status == 2 ]] || fail "with no runner beside it the game gave status $status: $err"
[[ ! -e ran-from-path ]] || fail "the game ran a plum-scenarios found on PATH"
grep -qF "cannot start the scenario runner $scratch/alone/plum-scenarios" <<<"$err" ||
  fail "no clear word that the runner is missing: $err"
echo "handover: passed"
