#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a stranger would: the
# runner answers --version, and a ten-line embedder builds and runs against the core,
# once with find_package(Tessera) and once with pkg-config.
#
#     check-install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"

cmake --install "$build" --prefix "$prefix" >/dev/null

version=$("$prefix/bin/tessera" --version)
[[ "$version" == "tessera "* ]] || { echo "tessera --version said: $version"; exit 1; }
test -f "$prefix/share/man/man1/tessera.1"
test -f "$prefix/share/bash-completion/completions/tessera"
test -f "$prefix/share/tessera/types/tessera.d.ts"
# The installed runner finds its own bridge script and template.
"$prefix/bin/tessera" new probe --dir "$scratch/probe" >/dev/null
XDG_CACHE_HOME="$scratch/cache" "$prefix/bin/tessera" pack "$scratch/probe" "$scratch/probe.app" \
  --settings "$scratch/probe/settings.json" >/dev/null

libdir=$(dirname "$(find "$prefix" -name 'libtessera.so' | head -1)")

# find_package(Tessera)
cmake -S "$source/tests/install/embedder" -B "$scratch/cmake-build" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$scratch/cmake-build" >/dev/null
LD_LIBRARY_PATH="$libdir" "$scratch/cmake-build/embedder"

# pkg-config
export PKG_CONFIG_PATH="$libdir/pkgconfig"
# shellcheck disable=SC2046
g++ -o "$scratch/pc-embedder" "$source/tests/install/embedder/main.cpp" \
  $(pkg-config --cflags --libs tessera)
LD_LIBRARY_PATH="$libdir" "$scratch/pc-embedder"
echo "installed, embedded with CMake and pkg-config: $version"
