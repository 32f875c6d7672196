#!/bin/sh
# ./play must start the binary the release build makes: $1 is the play script, $2 the game's
# path inside a build folder (every preset lays its build out the same way).
line="exec build/release/$2 \"\$@\""
grep -qxF "$line" "$1" || { echo "$1 does not run $2: no line: $line"; exit 1; }
