#!/usr/bin/env bash
# Installs the build into a scratch folder as the package does (prefix /usr) and checks that the
# installed game is whole, that its menu entry and its software-centre metadata are valid, and
# that it plays on its installed content, from where it was installed and again after the whole
# tree was moved elsewhere (the scenario runner installed beside it). Usage: check-install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "install: $*" >&2; exit 1; }

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
usr="$scratch/root/usr"
id=com.plumtwist.salon
for f in bin/plum-twist share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
         share/icons/hicolor/128x128/apps/$id.png share/icons/hicolor/256x256/apps/$id.png \
         share/plum-twist/privacy.html share/doc/plum-twist/copyright; do
  [[ -s "$usr/$f" ]] || fail "$f is missing or empty"
done
for d in library art; do
  diff -rq "$source/content/$d" "$usr/share/plum-twist/$d" || fail "content/$d is not installed whole"
done

desktop="$usr/share/applications/$id.desktop"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi
if command -v appstreamcli >/dev/null; then appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" >/dev/null; fi
exec_word=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[[ -x "$usr/bin/$exec_word" ]] || fail "the menu entry runs \"$exec_word\", which is not installed in bin"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[[ "$icon" == "$id" ]] || fail "the menu entry's icon \"$icon\" is not the installed $id"

# The privacy link is built from the content folder the game reads: it names the installed one.
plays_from() {
  local prefix=$1
  cat > "$scratch/installed.scn" <<EOF
setting webHost ""
start
expect field termsPrivacyUrl "file://$prefix/share/plum-twist/privacy.html"
netwait
press termMc/termBtn
expect opened-last "file://$prefix/share/plum-twist/privacy.html"
press termMc/closeBtn
click playBut
expect screen 2
click goBut
expect screen 3
EOF
  "$prefix/bin/plum-twist" --scenario "$scratch/installed.scn" "$source/tests/scenarios/startup.scn" ||
    fail "the game installed in $prefix does not play on its own content"
}
# The package carries no test runner; a developer adds it beside the game as its own component.
[[ ! -e "$usr/bin/plum-scenarios" ]] || fail "the scenario runner is installed with the game"
DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr --component scenarios >/dev/null
[[ -x "$usr/bin/plum-scenarios" ]] || fail "the scenarios component does not install plum-scenarios"

plays_from "$usr"
mkdir -p "$scratch/moved"
mv "$usr" "$scratch/moved/usr"
plays_from "$scratch/moved/usr"
