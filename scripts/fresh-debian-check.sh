#!/usr/bin/env bash
# fresh-debian-check.sh MODE: tries Lumo as a new user meets it, on a fresh
# Debian 12 (bookworm) minbase root made by debootstrap with only the `main`
# component enabled, as a fresh installation has it. Run as root; slow (a
# whole install and build), so it is not part of the usual test runs.
#
#   test      clones this checkout into the root and runs ./test.sh there
#   run       clones it and runs ./run.sh without a display; passes when the
#             picture of the window is saved
#   package   builds the Debian package in one fresh root, then, in a second
#             fresh root, follows docs/packaging.md's install section (the Components
#             line `main contrib non-free`, `apt-get install ./lumo_*.deb`) and
#             starts `lumo` (on a virtual X server) and `lumo-tool where` there
#   shell CMD clones the checkout and runs CMD there
#
# The roots live in WORK (default /var/tmp/lumo-fresh, kept between runs
# unless KEEP=0); each run starts from a new root (REUSE=1 takes the root of
# an earlier run as it is, with a new clone). The package mirror is the one
# this machine's apt sources use, and the certificate authorities this
# machine added (/usr/local/share/ca-certificates, e.g. of a proxy that
# inspects TLS) are added to the root as its owner would. DEB=FILE makes the
# package mode install FILE instead of building one. Figures (time,
# packages pulled in) are printed at the end and written to WORK/MODE.figures.
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$(pwd)
mode=${1:-}
shift || true
[ -n "$mode" ] || { sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "fresh-debian-check: run this as root (debootstrap and chroot need it)" >&2; exit 1; }
command -v debootstrap >/dev/null ||
  { echo "fresh-debian-check: debootstrap is missing; install it with: apt-get install debootstrap" >&2; exit 1; }

work=${WORK:-/var/tmp/lumo-fresh}
mkdir -p "$work"
figures=$work/$mode.figures
: >"$figures"
note() { echo "fresh-debian-check: $*" | tee -a "$figures"; }

# The Debian archive and the security archive of this machine's sources.
mirror= security=
read_sources() {
  local f uri suites
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822 stanzas: URIs and Suites of each.
    while IFS=$'\t' read -r uri suites; do
      case " $suites " in
        *" bookworm-security "*) [ -n "$security" ] || security=$uri ;;
        *" bookworm "*) [ -n "$mirror" ] || mirror=$uri ;;
      esac
    done < <(awk '/^URIs:/{u=$2} /^Suites:/{s=$0; sub(/^Suites:[ \t]*/,"",s)} /^$/{if(u!="")print u "\t" s; u=""; s=""} END{if(u!="")print u "\t" s}' "$f")
  done
  if [ -f /etc/apt/sources.list ]; then
    while read -r _ uri suite _; do
      case $suite in
        bookworm-security) [ -n "$security" ] || security=$uri ;;
        bookworm) [ -n "$mirror" ] || mirror=$uri ;;
      esac
    done < <(grep -E '^deb ' /etc/apt/sources.list | sed -E 's/\[[^]]*\] //')
  fi
  [ -n "$mirror" ] || { echo "fresh-debian-check: no Debian 12 (bookworm) source found in this machine's apt sources" >&2; exit 1; }
}
read_sources

mounted=()
roots=()
cleanup() {
  local i root pid
  # Processes still running inside the roots (started by this run).
  for root in "${roots[@]}"; do
    for pid in /proc/[0-9]*; do
      [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ] && kill -9 "${pid#/proc/}" 2>/dev/null
    done
  done
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[$i]}" || umount -l "${mounted[$i]}" || echo "fresh-debian-check: could not unmount ${mounted[$i]}" >&2
  done
  if [ "${KEEP:-1}" = 0 ]; then
    for root in "${roots[@]}"; do rm -rf --one-file-system "$root"; done
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# new_root NAME COMPONENTS: a fresh minbase root with those components.
new_root() {
  local root=$work/$1 components=$2 start=$SECONDS
  roots+=("$root")
  if [ "${REUSE:-0}" = 1 ] && [ -x "$root/usr/bin/apt-get" ]; then
    note "$1: the root of an earlier run, as it is (its temporary folders emptied)"
    rm -rf --one-file-system "$root/root/lumo"
    # What an earlier run left there is not this run's leftover.
    find "$root/tmp" "$root/var/tmp" -mindepth 1 -maxdepth 1 -exec rm -rf --one-file-system {} +
    mount_into "$root"
    return 0
  fi
  rm -rf --one-file-system "$root"
  note "debootstrap of $1 (minbase, bookworm, $components)"
  debootstrap --variant=minbase --components=main bookworm "$root" "$mirror" >"$work/$1.debootstrap.log" 2>&1 ||
    { tail -30 "$work/$1.debootstrap.log" >&2; echo "fresh-debian-check: debootstrap failed (log: $work/$1.debootstrap.log)" >&2; exit 1; }
  rm -f "$root/etc/apt/sources.list"
  {
    printf 'Types: deb\nURIs: %s\nSuites: bookworm bookworm-updates\nComponents: %s\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' "$mirror" "$components"
    if [ -n "$security" ]; then
      printf '\nTypes: deb\nURIs: %s\nSuites: bookworm-security\nComponents: %s\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' "$security" "$components"
    fi
  } >"$root/etc/apt/sources.list.d/debian.sources"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  local crt
  for crt in /usr/local/share/ca-certificates/*.crt; do
    [ -f "$crt" ] || continue
    mkdir -p "$root/usr/local/share/ca-certificates"
    cp "$crt" "$root/usr/local/share/ca-certificates/"
    note "$1: added this machine's certificate authority $(basename "$crt")"
  done
  mount_into "$root"
  note "$1: $(chroot "$root" dpkg-query -W | wc -l) packages after debootstrap, $((SECONDS - start)) s"
}

mount_into() {
  local root=$1 m
  for m in proc sys dev dev/pts dev/shm; do
    mkdir -p "$root/$m"
    case $m in
      proc) mount -t proc proc "$root/proc" ;;
      sys) mount -t sysfs sysfs "$root/sys" ;;
      *) mount --bind "/$m" "$root/$m" ;;
    esac
    mounted+=("$root/$m")
  done
}

# in_root ROOT COMMAND: runs COMMAND with bash in ROOT as root, in a clean
# environment like a login shell's.
in_root() {
  local root=$1
  shift
  chroot "$root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    FUZZ_SECONDS="${FUZZ_SECONDS:-10}" /bin/bash -c "$*"
}

clone_into() {
  local root=$1
  git clone --quiet --no-hardlinks "$checkout" "$root/root/lumo"
  note "cloned $(git -C "$checkout" rev-parse --short HEAD) into $root/root/lumo"
}

timed() {
  local root=$1 what=$2 before start status=0
  shift 2
  before=$(chroot "$root" dpkg-query -W | wc -l)
  start=$SECONDS
  in_root "$root" "$@" 2>&1 | tee "$work/$mode.$what.log" || status=$?
  note "$what: exit status $status after $((SECONDS - start)) s;" \
    "packages $before -> $(chroot "$root" dpkg-query -W | wc -l) (log: $work/$mode.$what.log)"
  return "$status"
}

# What a run left in the temporary folders. The X server's socket folder
# (/tmp/.X11-unix) is the system's, shared by every X server and present on
# any desktop; an empty one is not a leftover.
leftover='find /tmp /var/tmp -mindepth 1 -maxdepth 1 ! \( -name .X11-unix -empty \)'

status=0
case $mode in
  test)
    new_root fresh main
    clone_into "$work/fresh"
    timed "$work/fresh" test.sh 'cd /root/lumo && ./test.sh' || status=$?
    left=$(in_root "$work/fresh" "$leftover")
    note "left in /tmp and /var/tmp: ${left:-nothing}"
    [ -z "$left" ] || status=1
    ;;
  run)
    new_root run main
    clone_into "$work/run"
    # run.sh runs until it is stopped: stopped once it printed the picture.
    timed "$work/run" run.sh 'cd /root/lumo && { ./run.sh >/tmp/run.out 2>&1 & pid=$!; }
      for i in $(seq 7200); do
        grep -qs "picture of its window" /tmp/run.out && break
        kill -0 $pid 2>/dev/null || break
        sleep 1
      done
      ok=1; grep -qs "picture of its window" /tmp/run.out && ok=0
      kill -TERM $pid 2>/dev/null; wait $pid
      cat /tmp/run.out; rm -f /tmp/run.out
      ls -l build/lumo-window.png; exit $ok' || status=$?
    left=$(in_root "$work/run" "$leftover")
    note "left in /tmp and /var/tmp: ${left:-nothing}"
    ;;
  package)
    if [ -n "${DEB:-}" ]; then
      deb=$(realpath "$DEB")
      note "package: $(basename "$deb") as given"
    else
      new_root build main
      clone_into "$work/build"
      timed "$work/build" build 'cd /root/lumo && bash scripts/install-deps.sh run &&
        cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMO_TESTS=OFF -DLUMO_BENCH=OFF &&
        cmake --build build-package -j "$(nproc)" && cd build-package && cpack -G DEB' || exit 1
      deb=$(ls "$work"/build/root/lumo/build-package/lumo_*.deb)
    fi
    new_root user main
    cp "$deb" "$work/user/root/"
    cp resources/demo/demo.m4a "$work/user/root/demo.m4a"
    # docs/packaging.md's install section, word for word: the Components line,
    # then the command.
    sed -i -E 's/^Components: .*/Components: main contrib non-free/' "$work/user/etc/apt/sources.list.d/debian.sources"
    timed "$work/user" install 'cd /root && apt-get update -q && apt-get install -y ./lumo_*.deb' || exit 1
    # Then as its user would: the desktop entry and icons, where it keeps
    # its files, a song played on a (virtual) display, a file converted.
    timed "$work/user" try "$(cat <<'EOF2'
set -e
cd /root
apt-get install -y -q --no-install-recommends xvfb xdotool >/tmp/xvfb-install.log || { cat /tmp/xvfb-install.log; exit 1; }
rm -f /tmp/xvfb-install.log
lumo-tool where
ls /usr/share/applications/lumo.desktop /usr/share/metainfo/*.xml /usr/share/icons/hicolor/*/apps/lumo.*
grep '^Exec=' /usr/share/applications/lumo.desktop
exec 3< <(exec Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp)
xvfb=$!
read -r number <&3
export DISPLAY=:$number SDL_AUDIODRIVER=dummy
lumo /root/demo.m4a & player=$!
for i in $(seq 400); do grep -qs SDLAudio /proc/$player/task/*/comm && break; sleep 0.05; done
xdotool search --onlyvisible --name '^Lumo$' >/dev/null && echo "lumo: the window shows"
grep -qs SDLAudio /proc/$player/task/*/comm && echo "lumo: the song plays"
kill $player; wait $player || true
kill $xvfb || true
ffmpeg -loglevel error -y -i /root/demo.m4a -t 5 /root/sample.wav
lumo-tool convert /root/sample.wav
ls -l /root/sample.m4a
EOF2
)" || status=$?
    ;;
  shell)
    new_root fresh main
    clone_into "$work/fresh"
    timed "$work/fresh" shell "cd /root/lumo && $*" || status=$?
    ;;
  *) echo "fresh-debian-check: unknown mode '$mode' (test, run, package, shell CMD)" >&2; exit 2 ;;
esac
note "total $SECONDS s, exit status $status"
exit "$status"
