#!/usr/bin/env bash
# Installs what is missing, builds everything and starts Pendalo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
if [[ -x build/release/host/pendalo ]]; then
  exec build/release/host/pendalo "$@"
fi
# Until the native host exists, serve the built page on loopback.
exec node scripts/serve.mjs
