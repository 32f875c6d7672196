#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build, run and test.
# Quick when everything is already there: it asks dpkg first and only calls apt-get for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev
  libcairo2-dev librsvg2-dev libpango1.0-dev fonts-sil-andika
  libcurl4-openssl-dev libpugixml-dev
  libturbojpeg0-dev libjpeg62-turbo-dev libpng-dev libgif-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  xvfb xauth xdotool zenity
  clang libclang-rt-14-dev llvm
)
# The desktop around the game: links open through xdg-open; the install test checks the menu
# entry and the software-centre metadata.
packages+=(xdg-utils desktop-file-utils appstream)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another install may be running on the machine: wait for its lock instead of stopping.
apt_get() { $sudo apt-get -o DPkg::Lock::Timeout=900 "$@"; }
# The package lists have a lock of their own that apt-get update does not wait for: while another
# update holds it, try again every 10 s, for at most 15 minutes.
update_lists() {
  local out
  for _ in $(seq 90); do
    if out=$(apt_get update -qq 2>&1); then
      [[ -z "$out" ]] || echo "$out"
      return 0
    fi
    [[ "$out" == *"Could not get lock"* ]] || break
    sleep 10
  done
  echo "$out" >&2
  return 1
}
update_lists
apt_get install -y -qq --no-install-recommends "${missing[@]}"
