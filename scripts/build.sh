#!/usr/bin/env bash
# Builds everything in order: the core as the page's WebAssembly module, the page in dist/,
# then the native targets (host and tests) of the preset given (default: release).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}

cmake --preset wasm >/dev/null
cmake --build --preset wasm -j2
node scripts/build-page.mjs
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j2
# The host's portable rules for Windows, cross-built with mingw-w64 (tested under Wine).
cmake --preset windows >/dev/null
cmake --build --preset windows -j2
