#!/bin/sh
# Builds the Debian package of annuario from a build folder whose program and manual pages are
# built: OUTPUT/annuario_VERSION_ARCH.deb. The tree is the install under /usr (the program
# stripped), with the manual pages and the changelog compressed, the copyright file, and a
# control file whose Depends lists what the program really links (nothing when it is static).
#
# Usage: packaging/build_deb.sh SOURCE BUILD VERSION OUTPUT
# Needs dpkg-deb (dpkg), dpkg-shlibdeps (dpkg-dev) and gzip; nothing is downloaded.
set -eu

source=$1
build=$2
version=$3
output=$4
here=$source/packaging

# One version: the changelog's first entry must be the project's.
logged=$(sed -n '1s/^annuario (\([^)]*\)).*/\1/p' "$here/changelog")
if [ "$logged" != "$version" ]; then
  echo "build_deb: packaging/changelog is at version '$logged', the project at $version" >&2
  exit 1
fi

arch=$(dpkg --print-architecture)
work=$build/deb
root=$work/annuario
rm -rf "$work"
mkdir -p "$root"
# The files are the package's own: owned by root, with the usual modes, whatever the umask.
umask 022

DESTDIR=$root cmake --install "$build" --prefix /usr --strip >/dev/null
# Without the sections that only tell how it was built, as Debian's own packages are stripped.
strip --remove-section=.comment --remove-section=.note "$root/usr/bin/annuario"

# The manual pages and the changelog compressed as Debian wants them: best compression, no
# name or time stamp in the gzip header.
gzip -9n "$root/usr/share/man/man1/annuario.1" "$root/usr/share/man/it/man1/annuario.1"
doc=$root/usr/share/doc/annuario
mkdir -p "$doc"
cp "$here/copyright" "$doc/copyright"
gzip -9n -c "$here/changelog" >"$doc/changelog.gz"
chmod 0644 "$doc/copyright" "$doc/changelog.gz"

# What the program needs at run time, from the shared libraries it links (none when static).
# dpkg-shlibdeps reads a debian/control of its own folder: a scratch one.
scratch=$work/shlibdeps
mkdir -p "$scratch/debian"
printf 'Source: annuario\n\nPackage: annuario\nArchitecture: any\n' >"$scratch/debian/control"
depends=$(cd "$scratch" &&
  dpkg-shlibdeps -O -e"$root/usr/bin/annuario" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')

mkdir -p "$root/DEBIAN"
installed_size=$(du -k -s --apparent-size "$root/usr" | cut -f1)
{
  echo "Package: annuario"
  echo "Version: $version"
  echo "Architecture: $arch"
  echo "Maintainer: annuario developers <annuario-devel@example.org>"
  echo "Installed-Size: $installed_size"
  if [ -n "$depends" ]; then echo "Depends: $depends"; fi
  echo "Section: misc"
  echo "Priority: optional"
  printf 'Description: '
  cat "$here/description"
} >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -type d -exec chmod 0755 {} +

deb=$output/annuario_${version}_$arch.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
