#!/usr/bin/env bash
# Installs what is missing, builds the suite and runs the main job: with a display the
# estate-valuation program in Training Mode on the Training sample portfolio; without one the
# headless evaluation of the sample Training Mode portfolio, a Training Mode vendor exchange of
# tolvane32, and which programs exist.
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
# With a display the estate-valuation program starts in Training Mode on a copy of the Training
# sample portfolio, so Evaluate, the preview, PDF and Excel work without a server. Its settings
# and documents are kept in build-run/training, apart from the user's own.
if [ -n "$tolvane" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
    exec scripts/start-training.sh "$tolvane" build-run/training "$@"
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

# Then the vendor exchange as another program drives it: tolvane32 with the word LACKNER, in
# Training Mode (the settings beside a copy of the program), on the sample vendor file of the
# tests; it answers in a file and ends with the status as exit code.
if [ -n "$tolvane" ]; then
    exchange="$PWD/$out/vendor"
    rm -rf "$exchange"
    mkdir -p "$exchange/program" "$exchange/home" "$exchange/tmp" "$exchange/portfolios"
    cp "$tolvane" "$exchange/program/"
    printf '[Input]\r\nPortfolio Kind=training\r\n[File]\r\nPath=%s\r\n' \
        "$exchange/portfolios" > "$exchange/program/tolvanes.ini"
    cp valuation/tests/fixtures/vendor/estate.LKI "$exchange/"
    echo
    echo "The LACKNER vendor exchange of tolvane32 on $exchange/estate.LKI:"
    code=0
    env -u DISPLAY -u WAYLAND_DISPLAY HOME="$exchange/home" XDG_CONFIG_HOME="$exchange/home/.config" \
        XDG_DATA_HOME="$exchange/home/.local/share" TMPDIR="$exchange/tmp" \
        "$exchange/program/tolvane32" LACKNER "$exchange/estate.LKI" "$exchange/estate.LKO" ||
        code=$?
    [ -f "$exchange/estate.LKO" ] && cat "$exchange/estate.LKO"
    echo "Exit code: $code"
fi
echo
echo "Built the core libraries and the test driver build-run/tools/qmkdev/qmkdev."
if [ ${#found[@]} -eq 0 ]; then
    echo "No program of the suite exists yet."
else
    echo "Programs built so far:"
    printf '  %s\n' "${found[@]}"
fi
