#!/bin/sh
# make_test_ca.sh DIR: two throw-away certificate authorities and a server
# certificate for 127.0.0.1 signed by each: ca.crt/server.{crt,key} (the
# authority the tests trust) and other-ca.crt/other-server.{crt,key}.
set -eu
dir=$1
cd "$dir"
ext=server.ext
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > $ext
for name in ca other-ca; do
  prefix=${name%ca}
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout $name.key -out $name.crt -days 2 -subj "/CN=Lumo test $name" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
  openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout ${prefix}server.key -out ${prefix}server.csr -subj /CN=127.0.0.1 2>/dev/null
  openssl x509 -req -in ${prefix}server.csr -CA $name.crt -CAkey $name.key -CAcreateserial \
    -out ${prefix}server.crt -days 2 -extfile $ext 2>/dev/null
done
