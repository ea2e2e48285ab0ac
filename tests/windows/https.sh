#!/usr/bin/env bash
# The HTTPS client of the Windows build (WinHTTP) under wine against the
# tests' stand-in lyrics sites on this machine, with throw-away authorities:
# a server the CA file vouches for is fetched, one signed by another
# authority is refused before the request is sent (its log stays empty),
# and so is any server when no CA file is given (the system store does not
# know the test authority), one whose certificate names another host and
# one whose certificate ran out; with a proxy set in the system (a local
# stand-in), the request goes through it. Addresses say "localhost": wine's
# TLS refuses an address given as an IP. The servers are ended by their ids.
#   https.sh HTTPS_GET SEARCH_TEST_DIR
set -euo pipefail
get=$1 search=$2
wine=${LUMO_WINE64:-/usr/lib/wine/wine64}
tmp=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
sh "$search/make_test_ca.sh" "$tmp"
# A certificate of the trusted authority for another host.
(cd "$tmp" && printf 'subjectAltName=DNS:lumo.invalid\nextendedKeyUsage=serverAuth\n' >host.ext &&
  openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout host.key \
    -out host.csr -subj /CN=lumo.invalid 2>/dev/null &&
  openssl x509 -req -in host.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out host.crt -days 2 \
    -extfile host.ext 2>/dev/null)
# A certificate of the trusted authority for localhost that ran out in 2020.
(cd "$tmp" && mkdir -p expired-db && : >expired-db/index.txt && echo 01 >expired-db/serial &&
  printf '[ca]\ndefault_ca=d\n[d]\ndatabase=expired-db/index.txt\nserial=expired-db/serial\nnew_certs_dir=expired-db\ndefault_md=sha256\npolicy=p\ncopy_extensions=none\n[p]\ncommonName=supplied\n' >expired.cnf &&
  openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout expired.key \
    -out expired.csr -subj /CN=localhost 2>/dev/null &&
  openssl ca -batch -config expired.cnf -cert ca.crt -keyfile ca.key -in expired.csr -out expired.crt \
    -startdate 20200101000000Z -enddate 20200102000000Z -extfile server.ext -notext 2>/dev/null)
printf '歌词 lyrics\n' >"$tmp/lyrics.txt"
printf '200\t/lyrics?q=%%E6%%AD%%8C\t%s\n' "$tmp/lyrics.txt" >"$tmp/routes"

# start_server NAME CERT KEY: a stand-in site; sets port_NAME.
start_server() {
  /usr/bin/python3 "$search/lyric_server.py" "$tmp/$2" "$tmp/$3" "$tmp/routes" "$tmp/$1.port" \
    "$tmp/$1.log" &
  pids+=($!)
  for _ in $(seq 200); do [ -s "$tmp/$1.port" ] && break; sleep 0.05; done
  [ -s "$tmp/$1.port" ] || { echo "the $1 server did not start"; exit 1; }
  touch "$tmp/$1.log"
  printf -v "port_$1" '%s' "$(cat "$tmp/$1.port")"
}
start_server trusted server.crt server.key
start_server other other-server.crt other-server.key
start_server host host.crt host.key
start_server expired expired.crt expired.key
# The proxy set in the system: wine's WinHTTP takes http_proxy as its
# default proxy (WinHttpSettings unset), which the client asks for.
/usr/bin/python3 "$(dirname "$0")/connect_proxy.py" "$tmp/proxy.port" "$tmp/proxy.log" &
pids+=($!)
for _ in $(seq 200); do [ -s "$tmp/proxy.port" ] && break; sleep 0.05; done
[ -s "$tmp/proxy.port" ] || { echo "the proxy did not start"; exit 1; }

# name | server | target | CA file | exit status | first output line | server log after
cases=(
  "fetched|trusted|/lyrics?q=%E6%AD%8C|ca.crt|0|200 14|/lyrics?q=%E6%AD%8C"
  "not-found|trusted|/missing|ca.crt|0|404 *|/missing"
  "other-authority|other|/lyrics?q=%E6%AD%8C|ca.crt|1|0 0|"
  "no-ca-file|trusted|/lyrics?q=%E6%AD%8C||1|0 0|"
  "wrong-ca-file|trusted|/lyrics?q=%E6%AD%8C|other-ca.crt|1|0 0|"
  "other-host|host|/lyrics?q=%E6%AD%8C|ca.crt|1|0 0|"
  "expired|expired|/lyrics?q=%E6%AD%8C|ca.crt|1|0 0|"
  "through-proxy|trusted|/lyrics?q=%E6%AD%8C|ca.crt|0|200 14|/lyrics?q=%E6%AD%8C"
)
failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name server target ca status first logged <<<"$entry"
  port_var=port_$server
  base="https://localhost:${!port_var}"
  : >"$tmp/$server.log"
  got=0
  : >"$tmp/proxy.log"
  proxy=
  [ "$name" != through-proxy ] || proxy=http://localhost:$(cat "$tmp/proxy.port")
  http_proxy=$proxy "$wine" "$get" "$base" "$base$target" "${ca:+$tmp/$ca}" "$tmp/$name.errors" \
    >"$tmp/$name.out" 2>"$tmp/$name.err" || got=$?
  why=""
  # Through the proxy exactly when one is set. Wine 8's WinHTTP goes to
  # the default proxy but starts TLS there without a CONNECT: the request
  # then fails (cleanly); a CONNECT must fetch the page.
  saw=$(cat "$tmp/proxy.log")
  if [ -z "$proxy" ]; then
    [ -z "$saw" ] || why="$why; the proxy saw '$saw'"
  elif [ "$saw" = "TLS without CONNECT" ]; then
    [ "$got" = 1 ] && status=1 first="0 0" logged="" || why="$why; exit status $got through wine's proxy path"
  else
    [ "$saw" = "CONNECT localhost:${!port_var} HTTP/1.1" ] || why="$why; the proxy saw '$saw'"
  fi
  [ "$got" = "$status" ] || why="$why; exit status $got, not $status"
  # shellcheck disable=SC2053
  [[ "$(head -n 1 "$tmp/$name.out")" == $first ]] || why="$why; printed '$(head -n 1 "$tmp/$name.out")', not '$first'"
  [ "$status" != 0 ] || cmp -s <(tail -n +2 "$tmp/$name.out") "$tmp/lyrics.txt" ||
    [ "$name" = not-found ] || why="$why; the body differs"
  [ "$(cat "$tmp/$server.log")" = "$logged" ] || why="$why; the server saw '$(cat "$tmp/$server.log")'"
  if [ -n "$why" ]; then
    echo "FAIL $name: ${why#; } $(cat "$tmp/$name.errors" 2>/dev/null)"
    failed=$((failed + 1))
  else
    echo "ok   $name"
  fi
done
echo "$(( ${#cases[@]} - failed )) passed, $failed failed"
[ "$failed" -eq 0 ]
