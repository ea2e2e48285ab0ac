#!/usr/bin/env bash
# Installs the Debian packages Lumo needs, in three sets:
#   install-deps.sh run    what building and running the player needs (./run.sh)
#   install-deps.sh windows  the run set plus what the Windows build adds: the
#                          MinGW-w64 cross compiler, wine to run its programs,
#                          and the source packages of its libraries
#                          (./build-windows.sh)
#   install-deps.sh test   the run and windows sets plus what the tests,
#                          benchmarks and fuzzing add, and OpenCC's
#                          dictionaries (./test.sh)
#   install-deps.sh --list SET     prints a set's packages, one a line
#   install-deps.sh --missing SET  prints the set's packages not installed;
#                          exit status 1 when there are any
# Idempotent: packages already present are left alone. FDK-AAC and fdkaac
# are in Debian's non-free and contrib components; when a package is missing
# these are enabled by editing the Components lines of the existing apt sources.
# The Windows build compiles its libraries from Debian's source packages:
# for it the same sources also serve deb-src (their Types lines are edited).
set -euo pipefail

RUN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6dbus6 libqt6network6 libgl-dev libxcb1-dev libx11-dev
  libsdl2-dev
  libfdk-aac-dev fdkaac ffmpeg
  libsoundtouch-dev
  libtag1-dev
  libcurl4-openssl-dev ca-certificates
  nlohmann-json3-dev
  libfreetype-dev libfontconfig-dev
  fonts-wqy-zenhei fonts-arphic-uming fonts-dejavu-core
  # ./run.sh without a display: the virtual X server and the window's picture
  xvfb xdotool imagemagick
)

TEST_PACKAGES=(
  git
  clang libclang-rt-14-dev llvm
  libqt6test6
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libc-bin locales
  sox espeak-ng x11-xserver-utils x11-utils x11-apps
  # the window drag test under a window manager
  openbox
  # bench/start_bench.py clicks through XTest from Python (ctypes)
  libxtst6
  # dbus-launch: lets the tests see that nothing autolaunches a session bus
  dbus dbus-bin dbus-daemon dbus-x11 playerctl desktop-file-utils appstream openssl dpkg-dev file
  python3 python3-mutagen python3-dbus python3-gi atomicparsley
  opencc libopencc-dev unicode-data
  mpv time e2fsprogs
  # the package's own check, and the function-size measure of the developer guide
  lintian pmccabe
  # fetches OpenCC's dictionaries (below); any npm already on PATH will do
  npm
)
# bench/peer_bench.py: the players a Linux listener uses today, and the sound
# server they all play into (not needed by the tests).
PEER_PACKAGES=(audacious qmmp mpv pulseaudio pulseaudio-utils)
# The Windows build: cross compiler, wine (wine64 runs the programs, wine
# brings its loader and tools), nasm for the converter's ffmpeg.exe, a sound
# server of the tests' own, and fonts wine's GDI can pick by Chinese name.
WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 wine nasm dpkg-dev nsis
  pulseaudio pulseaudio-utils
  fonts-wqy-microhei fonts-wqy-zenhei
)
# Packages that count as present when their program is on PATH.
declare -A PROGRAM_OF=([npm]=npm)

say() { echo "install-deps: $*"; }
fail() {
  echo "install-deps: $1" >&2
  shift
  for line in "$@"; do echo "  $line" >&2; done
  exit 1
}

set_packages() {
  case "$1" in
    run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
    windows) PACKAGES=("${RUN_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}") ;;
    test) PACKAGES=("${RUN_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
    peers) PACKAGES=("${RUN_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${PEER_PACKAGES[@]}") ;;
    *) fail "unknown set '$1'" "usage: $0 [run|windows|test|peers] | --list SET | --missing SET" ;;
  esac
}

missing_packages() {
  local p
  missing=()
  for p in "${PACKAGES[@]}"; do
    [ -n "${PROGRAM_OF[$p]:-}" ] && command -v "${PROGRAM_OF[$p]}" >/dev/null && continue
    if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
      missing+=("$p")
    fi
  done
}

case "${1:-test}" in
  --list)
    set_packages "${2:-test}"
    printf '%s\n' "${PACKAGES[@]}"
    exit 0
    ;;
  --missing)
    set_packages "${2:-test}"
    missing_packages
    [ ${#missing[@]} -eq 0 ] || { printf '%s\n' "${missing[@]}"; exit 1; }
    exit 0
    ;;
  *) set=${1:-test}; set_packages "$set" ;;
esac

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null; then
  SUDO=(sudo)
else
  SUDO=()
fi

# Temporary folders of this run, removed on every exit.
temps=()
cleanup() { [ ${#temps[@]} -eq 0 ] || rm -rf "${temps[@]}"; }
trap cleanup EXIT

need_root() {
  [ "$(id -u)" -eq 0 ] || [ ${#SUDO[@]} -gt 0 ] ||
    fail "$1 needs root rights, and sudo is not installed." \
      "Run this as root once (su -c './$(basename "$0") $set' or as root: bash scripts/install-deps.sh $set)," \
      "or install sudo and add yourself to the sudo group, then run the command again."
}

# Adds contrib and non-free to every Components line (deb822 sources) and to
# every 'deb ... main' line (one-line sources) that lacks them.
enable_components() {
  local f files=() comp
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -q '^Components:' "$f" && files+=("$f")
  done
  for f in "${files[@]}"; do
    for comp in contrib non-free; do
      if grep -E '^Components:' "$f" | grep -Evq "[[:space:]]$comp([[:space:]]|$)"; then
        say "enabling Debian's $comp component in $f"
        "${SUDO[@]}" sed -i -E "/^Components:/{/[[:space:]]$comp([[:space:]]|\$)/! s/[[:space:]]*\$/ $comp/}" "$f" ||
          fail "could not edit $f." "Add '$comp' to its Components line by hand, then run this again."
      fi
    done
  done
  if [ -f /etc/apt/sources.list ]; then
    for comp in contrib non-free; do
      if grep -E '^deb(-src)? .* main' /etc/apt/sources.list | grep -Evq "[[:space:]]$comp([[:space:]]|$)"; then
        say "enabling Debian's $comp component in /etc/apt/sources.list"
        "${SUDO[@]}" sed -i -E "/^deb(-src)? .* main/{/[[:space:]]$comp([[:space:]]|\$)/! s/[[:space:]]*\$/ $comp/}" \
          /etc/apt/sources.list ||
          fail "could not edit /etc/apt/sources.list." "Add '$comp' after 'main' on its deb lines by hand, then run this again."
      fi
    done
  fi
}

# True when a Debian source of the apt sources does not serve deb-src yet.
sources_lack_deb_src() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -E '^Types:' "$f" | grep -Evq '[[:space:]]deb-src([[:space:]]|$)' && return 0
  done
  if [ -f /etc/apt/sources.list ] && grep -Eq '^deb [^#]* main' /etc/apt/sources.list; then
    grep -Eq '^deb-src ' /etc/apt/sources.list || return 0
  fi
  return 1
}

# Lets the existing sources serve source packages too: deb-src is added to
# every Types line (deb822 sources) and each one-line 'deb' source gets its
# 'deb-src' twin, on the same host.
enable_deb_src() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -E '^Types:' "$f" | grep -Evq '[[:space:]]deb-src([[:space:]]|$)' || continue
    say "enabling Debian's source packages (deb-src) in $f"
    "${SUDO[@]}" sed -i -E '/^Types:/{/[[:space:]]deb-src([[:space:]]|$)/! s/[[:space:]]*$/ deb-src/}' "$f" ||
      fail "could not edit $f." "Add 'deb-src' to its Types line by hand, then run this again."
  done
  if [ -f /etc/apt/sources.list ] && ! grep -Eq '^deb-src ' /etc/apt/sources.list &&
    grep -Eq '^deb [^#]* main' /etc/apt/sources.list; then
    say "enabling Debian's source packages (deb-src) in /etc/apt/sources.list"
    "${SUDO[@]}" sed -i -E 's/^deb ([^#]* main.*)$/&\ndeb-src \1/' /etc/apt/sources.list ||
      fail "could not edit /etc/apt/sources.list." "Add a 'deb-src' twin of its deb lines by hand, then run this again."
  fi
}

missing_packages
if [ "$set" != run ] && sources_lack_deb_src; then
  need_root "Enabling Debian's source packages"
  enable_deb_src
  # One update for both edits: the components the missing packages need too.
  [ ${#missing[@]} -eq 0 ] || enable_components
  updated=1
  "${SUDO[@]}" apt-get update -q ||
    fail "'apt-get update' failed (its message is above)." \
      "Check the network and the apt sources (/etc/apt/sources.list.d/*.sources, /etc/apt/sources.list), then run this again."
fi
if [ ${#missing[@]} -eq 0 ]; then
  say "all packages of the '$set' set present"
else
  need_root "Installing ${missing[*]}"
  enable_components
  say "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  [ -n "${updated:-}" ] || "${SUDO[@]}" apt-get update -q ||
    fail "'apt-get update' failed (its message is above)." \
      "Check the network and the apt sources (/etc/apt/sources.list.d/*.sources, /etc/apt/sources.list), then run this again."
  "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" ||
    fail "'apt-get install' failed (its message is above)." \
      "A package 'not installable' or 'has no installation candidate' usually means the contrib and" \
      "non-free components are not enabled: the Components line of every Debian source must read" \
      "'Components: main contrib non-free' (or each 'deb' line end in 'main contrib non-free')." \
      "Fix that or the network, then run this again."
fi

[ "$set" = test ] || exit 0

# OpenCC's dictionaries as text: the source of the Chinese conversion tables
# and the oracle of their tests, taken from the data folder of OpenCC's own
# package on the npm registry (newer than Debian's compiled dictionaries).
# Only the tests need them; building and running the player never do.
OPENCC_VERSION=1.4.2
OPENCC_DATA=/usr/local/share/opencc-$OPENCC_VERSION
if [ ! -f "$OPENCC_DATA/data/dictionary/STPhrases.txt" ]; then
  need_root "Installing OpenCC's dictionaries into $OPENCC_DATA"
  tmp=$(mktemp -d)
  temps+=("$tmp")
  say "fetching OpenCC $OPENCC_VERSION's dictionaries (only the tests of the conversion tables use them)"
  if ! (cd "$tmp" && npm pack --loglevel=error --cache "$tmp/npm-cache" "opencc@$OPENCC_VERSION" >"$tmp/npm.out"); then
    fail "could not fetch OpenCC $OPENCC_VERSION's dictionaries with 'npm pack opencc@$OPENCC_VERSION' (npm's message is above)." \
      "They are needed only by the tests of the Chinese conversion tables: building and running" \
      "the player (./run.sh) work without them. Check the network, npm's registry ('npm config get registry')" \
      "and, behind a proxy or an inspecting firewall, npm's proxy and certificate settings" \
      "('npm config set proxy ...', 'npm config set cafile ...'); then run ./test.sh again."
  fi
  "${SUDO[@]}" mkdir -p "$OPENCC_DATA" &&
    "${SUDO[@]}" tar xzf "$tmp/opencc-$OPENCC_VERSION.tgz" -C "$OPENCC_DATA" --strip-components=1 \
      package/data/dictionary package/LICENSE package/package.json ||
    fail "could not unpack OpenCC's dictionaries into $OPENCC_DATA (the message is above)." \
      "Check that the folder is writable and the disk not full, then run this again."
  say "OpenCC $OPENCC_VERSION dictionaries in $OPENCC_DATA"
fi
