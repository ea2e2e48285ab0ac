# Sourced by the scripts that build the Windows programs or run them under
# wine (build-windows.sh, scripts/test-windows.sh, scripts/bench-windows.sh),
# from the top of the tree.
#
# configure_windows_build CMAKE_ARG...: the libraries from Debian's sources
# (kept in build-windows/deps), then build-windows configured for them.
configure_windows_build() {
  bash scripts/build-windows-deps.sh build-windows/deps
  cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DLUMO_WINDOWS_PREFIX="$PWD/build-windows/deps" "$@"
}

# start_wine_session: the prefix build-windows/wine-prefix (made, about 5 s,
# on the first run), TMPDIR build-windows/tmp (wine's server keeps its
# socket under it, and the tests their files), and a wine server of this
# run's own: -p keeps it for the whole run, -f in the foreground, so that it
# is this shell's child ($wine_server) and ends by its id in
# end_wine_session. Its services (and the server) must not hold the
# caller's output open: they get /dev/null. Sets $wine64 and $wineserver.
start_wine_session() {
  export TMPDIR=$PWD/build-windows/tmp
  mkdir -p "$TMPDIR"
  export WINEPREFIX=$PWD/build-windows/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # Wine maps the Unix file names through the locale's codeset: UTF-8, as
  # the programs' own narrow strings are, whatever the caller's locale.
  export LC_ALL=C.UTF-8
  wine64=/usr/lib/wine/wine64
  wineserver=/usr/lib/wine/wineserver
  "$wineserver" -f -p </dev/null >/dev/null 2>&1 &
  wine_server=$!
  "$wine64" cmd /c exit </dev/null >/dev/null 2>&1
}

# end_wine_session: the server ends the programs of the prefix (its
# services too) and itself; should it not answer, it is ended by its id.
end_wine_session() {
  [ -n "${wine_server:-}" ] || return 0
  "$wineserver" -k 2>/dev/null || true
  kill "$wine_server" 2>/dev/null || true
  wait "$wine_server" 2>/dev/null || true
}
