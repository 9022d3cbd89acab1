#!/usr/bin/env bash
# Builds the Debian package of Tarvik into build/package/ (tarvik_*.deb, with
# its debug symbols in tarvik-dbgsym_*.deb) and checks it with lintian; an
# error from lintian fails the script, its warnings are shown.
#
# "package.sh arm64" cross-builds the arm64 package into build/package-arm64/
# instead (dpkg-buildpackage -a arm64 with the cross build profile, the
# Build-Depends of arm64 installed beside the host's; scripts/test-arm64.sh
# runs the tests of that build under qemu).
#
# The build runs dpkg-buildpackage on a copy of the tree in
# build/package/tarvik-VERSION/, so the tree itself stays clean and the .deb
# lands next to that copy, which is removed afterwards. Install it with: sudo apt-get install ./build/package/tarvik_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh package

out=build/package
cross=()
host_arch=${1:-$(dpkg --print-architecture)}
if [ "$host_arch" != "$(dpkg --print-architecture)" ]; then
  out=build/package-$host_arch
  cross=(-a "$host_arch" -Pcross)
  cross_compiler=$(dpkg-architecture -a "$host_arch" -q DEB_HOST_GNU_TYPE 2>/dev/null)-g++
  if ! dpkg-checkbuilddeps -a "$host_arch" -P cross >/dev/null 2>&1 || ! command -v "$cross_compiler" >/dev/null; then
    as_root=()
    [ "$(id -u)" -ne 0 ] && as_root=(sudo)
    dpkg --print-foreign-architectures | grep -qx "$host_arch" || "${as_root[@]}" dpkg --add-architecture "$host_arch"
    echo "Installing the cross compiler and the Build-Depends of $host_arch"
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
      "crossbuild-essential-$host_arch" >/dev/null
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get build-dep -y -qq --no-install-recommends \
      -a "$host_arch" -P cross ./ >/dev/null
  fi
fi
version=$(dpkg-parsechangelog -S Version)
project_version=$(sed -n 's/^project(Tarvik VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [ "$version" != "$project_version" ]; then
  echo "debian/changelog has version $version, CMakeLists.txt $project_version: add a changelog entry" >&2
  exit 1
fi

rm -rf "$out"
src="$out/tarvik-$version"
mkdir -p "$src"
# The tree as it stands (committed or not), without build output or ignored files.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard | grep -zv '^build' |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    xargs -0 cp --parents -t "$src" --
else
  tar -c --exclude='./build*' . | tar -x -C "$src"
fi

(cd "$src" && DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage --build=binary --no-sign "${cross[@]}")
rm -rf "$src"

deb=$(ls "$out"/tarvik_"$version"_*.deb)
echo "=== $deb"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
echo "=== lintian"
lintian --fail-on error --display-info "$out"/tarvik_"$version"_*.changes
