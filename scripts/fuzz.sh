#!/usr/bin/env bash
# Runs one fuzz target with libFuzzer: scripts/fuzz.sh TARGET SECONDS
# (TARGET as in fuzz/TARGET_fuzz.cpp). New interesting inputs land in fuzz/corpus/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh TARGET SECONDS}
seconds=${2:-60}
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is needed" >&2; exit 1; }
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMK_FUZZ=ON -DQMK_SANITIZE=ON -DQMK_TESTS=OFF >/dev/null
cmake --build build-fuzz --target "fuzz_${target}"
mkdir -p "fuzz/corpus/${target}" fuzz/artifacts
exec "build-fuzz/fuzz/fuzz_${target}" -max_total_time="${seconds}" \
    -artifact_prefix=fuzz/artifacts/ "fuzz/corpus/${target}"
