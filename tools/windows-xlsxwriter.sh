#!/bin/sh
# libxlsxwriter for the Windows build, made once in that build's folder: Debian's own source
# package, fetched with apt-get through a private configuration (the machine's own sources, as
# source entries, with lists and cache of its own: the machine's apt is left as it is),
# unpacked, and cross-built statically with its own CMake and the build's MinGW-w64 toolchain,
# against the zlib of libz-mingw-w64-dev. Nothing of it goes into the repository.
# Usage: windows-xlsxwriter.sh WINDOWS_BUILD_DIR TOOLCHAIN_FILE
# Leaves WINDOWS_BUILD_DIR/xlsxwriter/install/{include,lib}; a second run that finds them does
# nothing.
set -eu
build=$1
toolchain=$2
root="$build/xlsxwriter"
install="$root/install"
if [ -f "$install/lib/libxlsxwriter.a" ] && [ -f "$install/include/xlsxwriter.h" ]; then
  exit 0
fi
sources=${ANNUARIO_APT_SOURCES:-/etc/apt/sources.list.d/debian.sources}
if [ ! -f "$sources" ]; then
  echo "windows-xlsxwriter: no apt sources file $sources to fetch libxlsxwriter's source from" >&2
  exit 1
fi
rm -rf "$root"
mkdir -p "$root/apt/lists/partial" "$root/apt/cache/archives/partial" "$root/apt/parts" \
  "$root/source"
# The machine's entries, each one for source packages instead of binary ones.
sed -E 's/^Types:.*$/Types: deb-src/' "$sources" >"$root/apt/parts/source.sources"
apt="-o Dir::Etc::sourcelist=/dev/null -o Dir::Etc::sourceparts=$root/apt/parts
  -o Dir::State::Lists=$root/apt/lists -o Dir::Cache=$root/apt/cache
  -o Debug::NoLocking=1 -o APT::Sandbox::User=root"
echo "windows-xlsxwriter: fetching Debian's source package of libxlsxwriter"
# shellcheck disable=SC2086
apt-get $apt -qq update
# shellcheck disable=SC2086
(cd "$root/source" && apt-get $apt -qq source --download-only libxlsxwriter)
dsc=$(ls "$root/source"/libxlsxwriter_*.dsc | head -n 1)
(cd "$root/source" && dpkg-source --no-check -x "$(basename "$dsc")" unpacked >/dev/null)
echo "windows-xlsxwriter: building $(basename "$dsc" .dsc) for Windows"
cmake -S "$root/source/unpacked" -B "$root/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
  -DCMAKE_INSTALL_PREFIX="$install" -DCMAKE_INSTALL_LIBDIR=lib >"$root/build.log" 2>&1 ||
  { cat "$root/build.log" >&2; exit 1; }
cmake --build "$root/build" -j "${JOBS:-2}" --target install >>"$root/build.log" 2>&1 ||
  { cat "$root/build.log" >&2; exit 1; }
rm -rf "$root/apt"
