#!/usr/bin/env bash
# Fails when any C++ or TypeScript file differs from what the formatters make of it, naming the
# files. Run `bash scripts/format.sh` to format the tree.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
cpp=$(git ls-files '*.cpp' '*.hpp' '*.c' '*.h')
if ! clang-format --dry-run --Werror $cpp 2>/tmp/clang-format.$$; then
  grep -oE '^[^:]+\.(cpp|hpp|c|h)' /tmp/clang-format.$$ | sort -u | sed 's/^/not formatted: /'
  status=1
fi
rm -f /tmp/clang-format.$$
npx prettier --check --log-level warn 'ui/**/*.ts' 'bench/**/*.ts' 'scripts/*.mjs' || status=1
exit $status
