#!/usr/bin/env bash
# Formats every C++ file with clang-format and every TypeScript file with prettier.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files '*.cpp' '*.hpp' '*.c' '*.h' | xargs clang-format -i
npx prettier --write --log-level warn 'ui/**/*.ts' 'bench/**/*.ts' 'scripts/*.mjs'
