#!/usr/bin/env bash
# The format check on a tiny tree: it passes a formatted file and names one that is not.
# Usage: check_format_test.sh ROOT [CLANG_FORMAT]
set -euo pipefail
root="$1"
tool="${2:-clang-format}"
check="$root/tests/format/check_format.sh"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
cp "$root/.clang-format" "$tree/"
mkdir -p "$tree/app" "$tree/platform/core"
printf 'int answer() {\n  return 42;\n}\n' >"$tree/app/fine.cpp"

fail() {
  echo "check_format_test: $1" >&2
  exit 1
}

bash "$check" "$tree" "$tool" >/dev/null 2>&1 || fail "a formatted tree was refused"

printf 'int  answer( ){return 42;}\n' >"$tree/platform/core/drift.h"
if output="$(bash "$check" "$tree" "$tool" 2>&1)"; then
  fail "a file out of format passed"
fi
grep -q 'platform/core/drift.h is not formatted' <<<"$output" ||
  fail "the failure does not name the file: $output"
grep -q 'app/fine.cpp' <<<"$output" && fail "a formatted file was named: $output"
echo "check_format_test: ok"
