#!/usr/bin/env bash
# Fails, naming each file, when a C++ file of ours is not as the repo's .clang-format writes it.
# Usage: check_format.sh ROOT [CLANG_FORMAT]
set -euo pipefail
root="$1"
tool="${2:-clang-format}"
folders=(analytics app bench characters fuzz menus missions platform progress tests triggers)

if ! command -v "$tool" >/dev/null 2>&1; then
  echo "check-format: $tool is not installed (deps/debian-packages.txt lists it)" >&2
  exit 1
fi
cd "$root"
files=()
for folder in "${folders[@]}"; do
  [ -d "$folder" ] || continue
  while IFS= read -r -d '' file; do
    files+=("$file")
  done < <(find "$folder" -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
done
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no C++ files under $root" >&2
  exit 1
fi

# One clang-format a batch of files, a few at once; it names each file out of format in a
# "FILE:LINE:COL: error: code should be clang-formatted" line.
status=0
report="$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 40 -P 4 "$tool" --style=file --dry-run -Werror 2>&1 >/dev/null)" || status=$?
mapfile -t unformatted < <(grep -E ': error: code should be clang-formatted' <<<"$report" |
  sed -E 's/:[0-9]+:[0-9]+: error:.*//' | sort -u)
if [ "$status" -ne 0 ] && [ ${#unformatted[@]} -eq 0 ]; then
  echo "check-format: $tool failed: $report" >&2
  exit 1
fi
if [ ${#unformatted[@]} -ne 0 ]; then
  for file in "${unformatted[@]}"; do
    echo "check-format: $file is not formatted" >&2
  done
  echo "check-format: run: clang-format -i ${unformatted[*]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
