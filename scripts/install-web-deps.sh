#!/usr/bin/env bash
# Installs what the WebAssembly build needs and builds its libraries into build/web-deps/sysroot:
#   - Debian's emscripten (and node when it is missing), with apt;
#   - pugixml and the picture codecs (zlib, libpng, libjpeg-turbo, giflib), from Debian's source
#     packages (apt-get source, into build/web-deps/src), at the versions the desktop build uses;
#   - GoogleTest, from the sources Debian ships in /usr/src/googletest.
# No emscripten port is used (they download at build time). Quick when nothing changed: each
# library is rebuilt only when its source version differs from the one recorded in the sysroot.
#
# Prints nothing but progress; exits non-zero when a step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps="$root/build/web-deps"
src="$deps/src"
sysroot="$deps/sysroot"
stamps="$sysroot/stamps"
jobs=${PLUM_WEB_JOBS:-6}

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

installed() {
  [[ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true)" == "install ok installed" ]]
}

# apt-get, retried for a few minutes while another installer holds the dpkg or apt lock; any
# other failure fails at once.
apt_retry() {
  local i log rc
  log=$(mktemp)
  for i in $(seq 1 20); do
    rc=0
    $sudo apt-get "$@" 2>"$log" || rc=$?
    cat "$log" >&2
    if [[ $rc -eq 0 ]]; then rm -f "$log"; return 0; fi
    grep -qi 'lock' "$log" || { rm -f "$log"; return 1; }
    echo "apt-get $1: the package system is busy (attempt $i); retrying in 15 s" >&2
    sleep 15
  done
  rm -f "$log"
  return 1
}

updated=0
apt_update() {
  [[ $updated -eq 1 ]] && return 0
  apt_retry update -qq
  updated=1
}

# --- Tools -----------------------------------------------------------------------------------
# The page also needs the font (copied beside it), fonttools (the font subset that drawings
# with text carry) and librsvg's rsvg-convert (the icons); the browser lanes need Chromium, its
# WebDriver and Selenium, and WebKitGTK's WebDriver, which runs its browser under Xvfb.
packages=(emscripten dpkg-dev cmake ninja-build googletest fonts-sil-andika fonttools python3-fonttools
          librsvg2-bin chromium chromium-driver python3-selenium webkit2gtk-driver xvfb xauth)
command -v node >/dev/null || packages+=(nodejs)
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  apt_update
  apt_retry install -y -qq --no-install-recommends "${missing[@]}"
fi

# emcc runs its JavaScript helpers with node and finds acorn only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
emcmake=$(command -v emcmake)

# --- Source packages -------------------------------------------------------------------------
# The deb-src entries are derived from the machine's own deb entries, into a list of this run's
# own (two runs at once do not remove each other's) that is removed again at exit; nothing else in
# the apt configuration is touched.
srclist=/etc/apt/sources.list.d/plum-web-deb-src-$$.sources
enable_deb_src() {
  [[ -f "$srclist" ]] && return 0
  local tmp
  tmp=$(mktemp)
  shopt -s nullglob
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ "$(basename "$f")" == plum-web-deb-src-* ]] && continue
    # Keep only the stanzas that carry "deb" and turn them into deb-src stanzas.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t]|\n|$)/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$f" ]] || continue
    [[ "$(basename "$f")" == plum-web-deb-src-* ]] && continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f" >>"$tmp.list"
  done
  shopt -u nullglob
  if [[ -s "$tmp.list" ]]; then
    $sudo install -m 644 "$tmp.list" "${srclist%.sources}.list"
  fi
  $sudo install -m 644 "$tmp" "$srclist"
  rm -f "$tmp" "$tmp.list"
  trap 'disable_deb_src' EXIT
  updated=0
  apt_update
}
disable_deb_src() {
  $sudo rm -f "$srclist" "${srclist%.sources}.list"
}

# The version of a binary package: the installed one (the desktop build links it), else the one
# apt would install.
binary_version() {
  local v=""
  installed "$1" && v=$(dpkg-query -W -f='${Version}' "$1")
  [[ -n "$v" ]] || v=$(apt-cache policy "$1" | awk '/Candidate:/ && $2 != "(none)" { print $2 }')
  echo "$v"
}

# Fetches source package $1 into $src/$1 (one folder, no version in its name), unless that
# version is already there.
fetch_source() {
  local pkg=$1 version=$2
  if [[ -f "$src/$pkg.version" && "$(cat "$src/$pkg.version")" == "$version" && -d "$src/$pkg" ]]; then
    return 0
  fi
  enable_deb_src
  rm -rf "$src/$pkg" "$src/$pkg.work"
  mkdir -p "$src/$pkg.work"
  # The archive keeps only the newest revisions of a release: when the installed one is gone (or
  # a mirror lacks it), the other revisions apt knows stand in for it, newest first.
  local v ok=0
  for v in "$version" $(apt-cache showsrc "$pkg" | awk '/^Version:/ { print $2 }' | sort -rV); do
    if (cd "$src/$pkg.work" && apt_retry source -qq "$pkg=$v"); then ok=1; break; fi
    rm -rf "${src:?}/$pkg.work"/*
  done
  [[ $ok -eq 1 ]] || { echo "no source of $pkg could be fetched" >&2; exit 1; }
  local dir
  dir=$(find "$src/$pkg.work" -mindepth 1 -maxdepth 1 -type d | head -n1)
  [[ -n "$dir" ]] || { echo "apt-get source $pkg gave no folder" >&2; exit 1; }
  mv "$dir" "$src/$pkg"
  rm -rf "$src/$pkg.work"
  echo "$version" >"$src/$pkg.version"
}

built() {
  [[ -f "$stamps/$1" && "$(cat "$stamps/$1")" == "$2" ]]
}
stamp() {
  mkdir -p "$stamps"
  echo "$2" >"$stamps/$1"
}

# Builds the CMake project in $2 into the sysroot when stamp $1 does not hold version $3.
build_into_sysroot() {
  local name=$1 dir=$2 version=$3
  shift 3
  built "$name" "$version" && return 0
  echo "Building $name $version for WebAssembly"
  local bdir="$deps/build/$name"
  rm -rf "$bdir"
  "$emcmake" cmake -S "$dir" -B "$bdir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$sysroot" -DCMAKE_FIND_ROOT_PATH="$sysroot" -DBUILD_SHARED_LIBS=OFF \
    "$@" >/dev/null
  cmake --build "$bdir" -j"$jobs" >/dev/null
  cmake --install "$bdir" >/dev/null
  stamp "$name" "$version"
}

# Fetches source package $1 at the version of binary package $2 into $src/$1, and prints that
# version.
fetch_for() {
  local version
  version=$(binary_version "$2")
  [[ -n "$version" ]] || { echo "no version of $2 known to apt" >&2; exit 1; }
  fetch_source "$1" "$version" >&2
  echo "$version"
}

mkdir -p "$src" "$sysroot"

pugixml_version=$(fetch_for pugixml libpugixml-dev)
build_into_sysroot pugixml "$src/pugixml" "$pugixml_version" \
  -DPUGIXML_BUILD_TESTS=OFF

gtest_version=$(binary_version googletest)
build_into_sysroot googletest /usr/src/googletest "$gtest_version" \
  -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON

# zlib: its own configure script, static only.
zlib_version=$(fetch_for zlib zlib1g-dev)
if ! built zlib "$zlib_version"; then
  echo "Building zlib $zlib_version for WebAssembly"
  rm -rf "$deps/build/zlib"
  cp -r "$src/zlib" "$deps/build/zlib"
  (cd "$deps/build/zlib" && emconfigure ./configure --static --prefix="$sysroot" >/dev/null &&
    emmake make -j"$jobs" libz.a >/dev/null && emmake make install >/dev/null)
  stamp zlib "$zlib_version"
fi

png_version=$(fetch_for libpng1.6 libpng-dev)
build_into_sysroot libpng "$src/libpng1.6" "$png_version" \
  -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
  -DZLIB_INCLUDE_DIR="$sysroot/include" -DZLIB_LIBRARY="$sysroot/lib/libz.a"

# Its type-size probes cannot read a WebAssembly object: wasm32 sizes are given.
jpeg_version=$(fetch_for libjpeg-turbo libturbojpeg0-dev)
build_into_sysroot libjpeg-turbo "$src/libjpeg-turbo" "$jpeg_version" \
  -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF \
  -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4

# giflib has only a makefile that also builds its tools: the library is a handful of files.
gif_version=$(fetch_for giflib libgif-dev)
if ! built giflib "$gif_version"; then
  echo "Building giflib $gif_version for WebAssembly"
  gdir="$deps/build/giflib"
  rm -rf "$gdir"
  mkdir -p "$gdir" "$sysroot/lib/pkgconfig" "$sysroot/include"
  objs=()
  for c in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
    emcc -O2 -c "$src/giflib/$c.c" -I"$src/giflib" -o "$gdir/$c.o"
    objs+=("$gdir/$c.o")
  done
  rm -f "$sysroot/lib/libgif.a"
  emar rcs "$sysroot/lib/libgif.a" "${objs[@]}"
  cp "$src/giflib/gif_lib.h" "$sysroot/include/"
  cat >"$sysroot/lib/pkgconfig/libgif.pc" <<PC
prefix=$sysroot
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libgif
Description: GIF decoding and encoding
Version: ${gif_version#*:}
Libs: -L\${libdir} -lgif
Cflags: -I\${includedir}
PC
  stamp giflib "$gif_version"
fi
