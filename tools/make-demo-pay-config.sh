#!/usr/bin/env bash
# Gives a packed bundle's main widget demo merchant data: writes
# BUNDLE/widget/wgtRes/payConfig.txt with a merchant key pair and a payment service key
# pair made once in KEYS_DIR (kept there, so rebuilding keeps the keys). KEYS_DIR/service.pem
# is the payment service's private key, for a test client that signs results. Demo keys
# only: they are made on this machine and never leave the build folder.
set -euo pipefail
bundle=$1
keys=$2
mkdir -p "$keys"
umask 077
for pair in merchant service; do
  if [[ ! -s "$keys/$pair.pem" ]]; then
    openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$keys/$pair.pem" 2>/dev/null
  fi
done
private=$(openssl pkcs8 -topk8 -nocrypt -in "$keys/merchant.pem" -outform DER | base64 -w0)
public=$(openssl pkey -in "$keys/service.pem" -pubout -outform DER | base64 -w0)
mkdir -p "$bundle/widget/wgtRes"
printf 'partner=2088000000000001;seller=showcase@example.org;rsa_private=%s;rsa_public=%s;notify_url=https://example.org/notify;\n' \
  "$private" "$public" > "$bundle/widget/wgtRes/payConfig.txt"
