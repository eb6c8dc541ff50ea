#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need, when any
# of them is missing. Safe to run again: it does nothing when all are there.
set -euo pipefail

# What building Tessera and running the showcase need (make run): the compiler and the
# libraries, the media plug-ins and fonts the pages use, and Xvfb for a run without a
# display.
run_packages=(
  cmake ninja-build g++ pkg-config git python3
  libglib2.0-dev libgtk-4-dev libadwaita-1-dev libwebkitgtk-6.0-dev libsoup-3.0-dev
  libgdk-pixbuf-2.0-dev
  libsqlite3-dev libminizip-dev zlib1g-dev libexpat1-dev nlohmann-json3-dev libssl-dev
  libicu-dev libzbar-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-pipewire
  pipewire wireplumber
  xvfb xauth dbus dbus-x11 bubblewrap xdg-dbus-proxy
  fonts-dejavu-core fonts-wqy-microhei zip unzip locales
)
# What the tests, the benchmarks and the fuzzers need on top (make test, make bench,
# make fuzz, make deb): the test frameworks, the peers the tests start (prosody, the
# D-Bus mocks, khard, gpsd), the code images' maker (zbar-tools), the key sender and gio
# of the end-to-end tests, the TypeScript compiler of the typings check, the checkers of
# the packages and the fuzzers' compiler.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev curl
  libjs-jquery node-react node-react-dom prosody openssl python3-dbusmock khard gpsd
  zbar-tools xdotool libglib2.0-bin node-typescript dpkg-dev file fakeroot desktop-file-utils appstream
)

# tools/install-deps.sh [run|all]: run installs what make run needs, all (the default)
# everything.
case "${1:-all}" in
  run) packages=("${run_packages[@]}") ;;
  all) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: tools/install-deps.sh [run|all]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  if [[ "$status" != "install ok installed" ]]; then
    missing+=("$package")
  fi
done

if (( ${#missing[@]} == 0 )); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
