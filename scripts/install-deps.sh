#!/usr/bin/env bash
# Installs every Debian package Lumo needs to build, run and test.
# Idempotent: packages already present are left alone, and Debian's
# non-free component is enabled by editing the existing apt sources.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev llvm
  qt6-base-dev qt6-base-dev-tools libqt6test6 libqt6dbus6 libqt6network6 qt6-qpa-plugins libgl-dev libxcb1-dev libx11-dev
  libsdl2-dev
  libfdk-aac-dev fdkaac ffmpeg
  libsoundtouch-dev
  libtag1-dev
  libcurl4-openssl-dev ca-certificates
  libfreetype-dev libfontconfig-dev
  fonts-wqy-zenhei fonts-arphic-uming fonts-dejavu-core
  libc-bin locales
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  sox espeak-ng xvfb xdotool x11-xserver-utils x11-utils x11-apps imagemagick
  dbus dbus-bin playerctl desktop-file-utils appstream openssl dpkg-dev file
  python3 python3-mutagen atomicparsley
  opencc libopencc-dev unicode-data
  mpv time
)

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi

enable_non_free() {
  local changed=0 f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    if grep -q '^Components:' "$f" && grep '^Components:' "$f" | grep -vq 'non-free\b'; then
      $SUDO sed -i -E '/^Components:/{/non-free( |$)/! s/$/ contrib non-free/; s/ contrib contrib/ contrib/g}' "$f"
      changed=1
    fi
  done
  if [ -f /etc/apt/sources.list ]; then
    if grep -Eq '^deb .* main' /etc/apt/sources.list && grep -E '^deb .* main' /etc/apt/sources.list | grep -vq 'non-free\b'; then
      $SUDO sed -i -E '/^deb .* main/{/non-free( |$)/! s/$/ contrib non-free/}' /etc/apt/sources.list
      changed=1
    fi
  fi
  return $changed
}

# OpenCC's dictionaries as text (the source of the Chinese conversion
# tables, and the oracle of their tests): the data folder of OpenCC's own
# package on the npm registry, newer than Debian's compiled dictionaries.
OPENCC_VERSION=1.4.2
OPENCC_DATA=/usr/local/share/opencc-$OPENCC_VERSION
install_opencc_data() {
  [ -f "$OPENCC_DATA/data/dictionary/STPhrases.txt" ] && return 0
  if ! command -v npm >/dev/null; then
    $SUDO apt-get update -q && $SUDO apt-get install -y -q --no-install-recommends npm
  fi
  local tmp
  tmp=$(mktemp -d)
  (cd "$tmp" && npm pack --silent "opencc@$OPENCC_VERSION" >/dev/null)
  $SUDO mkdir -p "$OPENCC_DATA"
  $SUDO tar xzf "$tmp/opencc-$OPENCC_VERSION.tgz" -C "$OPENCC_DATA" --strip-components=1 \
    package/data/dictionary package/LICENSE package/package.json
  rm -rf "$tmp"
  echo "install-deps: OpenCC $OPENCC_VERSION dictionaries in $OPENCC_DATA"
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  install_opencc_data
  exit 0
fi

enable_non_free || true
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
install_opencc_data
