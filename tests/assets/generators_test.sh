#!/usr/bin/env bash
# The asset generators are deterministic and the committed assets are what they make:
# each script runs twice into fresh folders, the two runs must be byte-identical, and both
# must match assets/ (an edit to a script without regenerating fails here).
#
#   tests/assets/generators_test.sh REPO_ROOT
set -euo pipefail
root="$(cd "${1:?usage: generators_test.sh REPO_ROOT}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

status=0
for run in a b; do
  python3 "$root/scripts/make-models.py" "$work/$run/models"
  bash "$root/scripts/make-sounds.sh" "$work/$run/audio"
done

if ! diff -r "$work/a" "$work/b" >"$work/runs.diff"; then
  echo "FAIL: two runs of the generators wrote different files:" >&2
  head -20 "$work/runs.diff" >&2
  status=1
fi
for folder in models materials audio; do
  if ! diff -r "$work/a/$folder" "$root/assets/$folder" >"$work/$folder.diff"; then
    echo "FAIL: assets/$folder is not what the generators make (run the script and commit):" >&2
    head -20 "$work/$folder.diff" >&2
    status=1
  fi
done
exit $status
