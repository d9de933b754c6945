#!/usr/bin/env bash
# The asset generators are deterministic and the committed files are what they make:
# each script runs twice into fresh folders, the two runs must be byte-identical, and both
# must match the repository's (an edit to a script without regenerating fails here).
#
#   tests/assets/generators_test.sh REPO_ROOT
set -euo pipefail
root="$(cd "${1:?usage: generators_test.sh REPO_ROOT}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

status=0
for run in a b; do
  python3 "$root/scripts/make-models.py" "$work/$run"
  bash "$root/scripts/make-sounds.sh" "$work/$run"
done

if ! diff -r "$work/a" "$work/b" >"$work/runs.diff"; then
  echo "FAIL: two runs of the generators wrote different files:" >&2
  head -20 "$work/runs.diff" >&2
  status=1
fi
for folder in assets/models assets/materials assets/audio scenes/prefabs/Models; do
  if ! diff -r "$work/a/$folder" "$root/$folder" >"$work/made.diff"; then
    echo "FAIL: $folder is not what the generators make (run the scripts and commit):" >&2
    head -20 "$work/made.diff" >&2
    status=1
  fi
done
exit $status
