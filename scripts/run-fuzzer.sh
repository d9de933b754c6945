#!/usr/bin/env bash
# Builds the scene-loader fuzzer (clang, "fuzz" preset) and runs it for SECONDS seconds
# (default 60) on a copy of the seed corpus plus every scene and prefab in the repository.
# Exits non-zero on any crash, leak, timeout or sanitizer report; the input that caused it
# is kept under build-fuzz/fuzz-artifacts/.
set -euo pipefail
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: scripts/run-fuzzer.sh SECONDS" >&2
  exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target scene_loader_fuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
# The repository stays untouched: the fuzzer only writes into the temporary copy.
i=0
while IFS= read -r -d '' seed; do
  cp "$seed" "$work/corpus/seed-$i.json"
  i=$((i + 1))
done < <(find fuzz/corpus scenes tests/data/fixtures -name '*.json' -type f -print0 2>/dev/null)
echo "run-fuzzer: $i seed files, ${seconds}s"

set +e
build-fuzz/fuzz/scene_loader_fuzz "$work/corpus" \
  -dict=fuzz/scene.dict -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=16384 -print_final_stats=1 -artifact_prefix="$work/artifacts/" >"$work/log" 2>&1
status=$?
set -e
tail -n 25 "$work/log"

if [ "$status" -ne 0 ] ||
  grep -qE "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: (Address|Leak|Undefined)" "$work/log"; then
  mkdir -p build-fuzz/fuzz-artifacts
  cp "$work/log" build-fuzz/fuzz-artifacts/fuzzer.log
  cp -r "$work/artifacts/." build-fuzz/fuzz-artifacts/ 2>/dev/null || true
  echo "run-fuzzer: FAILED (exit $status); log and inputs in build-fuzz/fuzz-artifacts/" >&2
  exit 1
fi
echo "run-fuzzer: no crash, leak or sanitizer report in ${seconds}s"
