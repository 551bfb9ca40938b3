#!/usr/bin/env bash
# Installs what is missing, builds the suite and runs the main job: with a display the
# estate-valuation program on the user's copy of the sample portfolio; without one the headless
# evaluation of the sample Training Mode portfolio, and which programs exist.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMK_TESTS=OFF
cmake --build build-run -j "$(nproc)"

programs=(tolvane32 brismel32 quorrin32 fendral32 qmkadmin picker)
found=()
for p in "${programs[@]}"; do
    exe=$(find build-run -maxdepth 3 -type f -name "$p" -perm -u+x | head -n 1)
    [ -n "$exe" ] && found+=("$exe")
done

tolvane=$(printf '%s\n' "${found[@]:-}" | grep '/tolvane32$' || true)
# With a display the estate-valuation program starts on the user's copy of the sample portfolio
# (the program makes that copy in "<My Documents>/QMK Systems" at its start).
if [ -n "$tolvane" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
    XDG_DOCUMENTS_DIR=""
    dirs="${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs"
    # shellcheck disable=SC1090
    [ -f "$dirs" ] && . "$dirs"
    documents="${XDG_DOCUMENTS_DIR:-$HOME/Documents}"
    [ $# -gt 0 ] || set -- "$documents/QMK Systems/sample.qmk"
    exec "$tolvane" "$@"
fi

# Without a display the main job runs headless: the sample Training Mode portfolio evaluated
# for its date of death (values, estimate and billing lines), and its Date of Death report
# written as a PDF by the view's printing.
sample=engine/tests/fixtures/portfolio/sample-training.qmk
out=build-run/main-job
mkdir -p "$out"
echo "Evaluating the sample Training Mode portfolio $sample:"
build-run/tools/qmkdev/qmkdev eval --training "$sample" --save "$out/sample-evaluated.qmk"
build-run/tools/qmkpdf/qmkpdf "$out/sample-evaluated.qmk" --training \
    --pdf "$out/sample-date-of-death.pdf" > /dev/null
echo "The Date of Death report: $out/sample-date-of-death.pdf"
echo
echo "Built the core libraries and the test driver build-run/tools/qmkdev/qmkdev."
if [ ${#found[@]} -eq 0 ]; then
    echo "No program of the suite exists yet."
else
    echo "Programs built so far:"
    printf '  %s\n' "${found[@]}"
fi
