#!/usr/bin/env bash
# Runs one fuzz target with libFuzzer: scripts/fuzz.sh TARGET SECONDS
# (TARGET as in fuzz/TARGET_fuzz.cpp). The committed corpus fuzz/corpus/TARGET/ is read only;
# new interesting inputs land in build-fuzz/new-corpus/TARGET/, crashes in fuzz/artifacts/.
# QMK_FUZZ_NO_BUILD=1 skips the build (when the targets were built beforehand).
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh TARGET SECONDS}
seconds=${2:-60}
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is needed" >&2; exit 1; }
if [[ -z ${QMK_FUZZ_NO_BUILD:-} ]]; then
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMK_FUZZ=ON -DQMK_SANITIZE=ON -DQMK_TESTS=OFF >/dev/null
    cmake --build build-fuzz --target "fuzz_${target}"
fi
new="build-fuzz/new-corpus/${target}"
mkdir -p "${new}" "fuzz/corpus/${target}" fuzz/artifacts
# -timeout: an input that takes longer than 30 s is a hang (libFuzzer's default is 1,200 s).
exec "build-fuzz/fuzz/fuzz_${target}" -max_total_time="${seconds}" -timeout=30 \
    -artifact_prefix=fuzz/artifacts/ "${new}" "fuzz/corpus/${target}"
