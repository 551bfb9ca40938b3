#!/usr/bin/env bash
# Starts tolvane32 in Training Mode on its own copy of the Training sample portfolio, so that
# Evaluate, the preview, PDF and Excel work without a server, and without touching the user's
# own settings or documents: the program runs as a copy in WORK/program with Training Mode set
# in the settings file beside it, and its home (settings, documents, file-type registration,
# debug log) is WORK/home.
#   scripts/start-training.sh PROGRAM WORK [PORTFOLIO...]
set -euo pipefail
program=$1
work=$(mkdir -p "$2" && cd "$2" && pwd)
shift 2
source_dir=$(cd "$(dirname "$0")/.." && pwd)

home="$work/home"
mkdir -p "$work/program" "$home/Documents" "$home/.config" "$home/.local/share" "$home/.cache" \
    "$work/tmp"
# A fresh copy each time: the build may have changed the program.
cp -f "$program" "$work/program/tolvane32.part"
mv -f "$work/program/tolvane32.part" "$work/program/tolvane32"
settings="$work/program/tolvanes.ini"
if [ ! -f "$settings" ]; then
    printf '[Input]\r\nPortfolio Kind=training\r\n[File]\r\nPath=%s\r\n' "$home/Documents" \
        > "$settings"
else
    # The program rewrites the kind when the user leaves Training Mode: every start sets it
    # again and keeps the rest of the file (the user's choices of folders, options, windows).
    awk -v RS='\n' '
        function put() { printf "Portfolio Kind=training\r\n"; done = 1 }
        { line = $0; sub(/\r$/, "", line) }
        line ~ /^[ \t]*\[/ {
            if (input && !done) put()
            header = line; gsub(/[ \t\[\]]/, "", header)
            input = (tolower(header) == "input")
        }
        input && tolower(line) ~ /^[ \t]*portfolio kind[ \t]*=/ { if (!done) put(); next }
        { printf "%s\r\n", line }
        END {
            if (input && !done) put()
            else if (!done) printf "[Input]\r\nPortfolio Kind=training\r\n"
        }' "$settings" > "$settings.part"
    mv -f "$settings.part" "$settings"
fi
sample="$home/Documents/sample-training.qmk"
[ -f "$sample" ] || cp "$source_dir/engine/tests/fixtures/portfolio/sample-training.qmk" "$sample"
[ $# -gt 0 ] || set -- "$sample"

# The X server's authority file is found through the user's own home unless named.
if [ -z "${XAUTHORITY:-}" ] && [ -f "$HOME/.Xauthority" ]; then
    export XAUTHORITY="$HOME/.Xauthority"
fi
exec env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_DOCUMENTS_DIR="$home/Documents" TMPDIR="$work/tmp" \
    "$work/program/tolvane32" "$@"
