#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need, when
# any is missing. Safe to run again: it does nothing when all are present.
# "setup.sh package" adds what scripts/package.sh needs, "setup.sh tidy"
# what scripts/tidy.sh needs.
set -euo pipefail

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev googletest libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev libqscintilla2-qt6-dev
  xvfb xauth xdotool x11-utils fonts-dejavu-core fonts-liberation2 imagemagick
  hyperfine time locales
  clang libclang-rt-14-dev
  help2man appstream desktop-file-utils man-db
  libexpat1-dev libxml2-utils
  libzip-dev
  # GPSBabel: GPI files, and the tests that read the POI files back
  gpsbabel
  libxtst-dev libxfixes-dev openbox qt6-translations-l10n libqscintilla2-qt6-l10n qt6ct x11-xkb-utils
  dbus at-spi2-core python3-pyatspi
  # mkfs.vfat, for the save tests on a vfat disk
  dosfstools
)
# scripts/package.sh: the Debian package build and its check.
if [ "${1:-}" = package ]; then
  packages+=(debhelper dpkg-dev lintian)
fi
# scripts/tidy.sh: clang-tidy and its parallel runner, run-clang-tidy.
if [ "${1:-}" = tidy ]; then
  packages+=(clang-tidy)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The German locale, for the test of the decimal separator taken from the
# user's locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "Generating the de_DE.UTF-8 locale"
  if grep -q '^# *de_DE.UTF-8 UTF-8' /etc/locale.gen; then
    "${as_root[@]}" sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  elif ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen; then
    echo 'de_DE.UTF-8 UTF-8' | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${as_root[@]}" locale-gen >/dev/null
fi
