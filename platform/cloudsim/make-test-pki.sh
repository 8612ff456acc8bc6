#!/usr/bin/env bash
# Makes what the simulated cloud and its clients need in <folder>: a test CA (ca.pem), a
# certificate for 127.0.0.1 signed by it (server.pem, server.key), a second CA the server does
# not use (other-ca.pem) and the login service's RSA key pair (login.key, login-public.pem).
# Everything stays in <folder>; existing files are kept.
set -euo pipefail
dir=${1:?usage: make-test-pki.sh <folder>}
mkdir -p "$dir"
cd "$dir"
[ -f server.pem ] && [ -f login-public.pem ] && [ -f other-ca.pem ] && exit 0
quiet() { "$@" >/dev/null 2>&1; }
# TLS on P-256: a handshake per request stays cheap. The login key is RSA, as the service's is.
ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
quiet openssl req -x509 "${ec[@]}" -keyout ca.key -out ca.pem -days 3650 -subj "/CN=Welo test CA"
quiet openssl req -x509 "${ec[@]}" -keyout other-ca.key -out other-ca.pem -days 3650 -subj "/CN=Other CA"
quiet openssl req "${ec[@]}" -keyout server.key -out server.csr -subj "/CN=127.0.0.1"
printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' > server.ext
quiet openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 3650 \
  -extfile server.ext
quiet openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out login.key
quiet openssl pkey -in login.key -pubout -out login-public.pem
rm -f server.csr server.ext ca.srl
