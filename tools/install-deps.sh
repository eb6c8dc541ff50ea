#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need, when any
# of them is missing. Safe to run again: it does nothing when all are there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev
  libglib2.0-dev libgtk-4-dev libadwaita-1-dev libwebkitgtk-6.0-dev libsoup-3.0-dev
  libgdk-pixbuf-2.0-dev curl
  libsqlite3-dev libminizip-dev zlib1g-dev libexpat1-dev nlohmann-json3-dev libssl-dev
  libicu-dev libzbar-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-pipewire
  pipewire wireplumber zbar-tools
  xvfb xauth dbus dbus-x11 bubblewrap xdg-dbus-proxy
  fonts-dejavu-core fonts-wqy-microhei zip unzip python3 locales
  libjs-jquery node-react node-react-dom prosody openssl python3-dbusmock khard gpsd
)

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
