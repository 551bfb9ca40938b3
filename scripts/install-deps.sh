#!/usr/bin/env bash
# Installs every Debian package the project builds and tests with.
# Skips what is installed; runs apt-get update only when something is missing.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev python3
    # the sources' layout check runs this very version (a newer one may judge otherwise)
    clang-format-14
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # libraries
    libssl-dev zlib1g-dev libcurl4-openssl-dev libminizip-dev libxlsxwriter-dev
    libexpat1-dev libcsv-dev libreaderwriterqueue-dev libintelrdfpmath-dev
    libproxy-dev libqpdf-dev qt6-base-dev
    # speech for the grid read-aloud, with an offline voice (Debian 12's speech CMake package
    # needs Qt6QmlIntegration from qt6-declarative-dev)
    qt6-speech-dev qt6-speech-flite-plugin qt6-declarative-dev
    # fonts: metric-compatible faces for "Courier New" and the dialog font on a bare machine
    fonts-liberation2 fonts-dejavu-core
    # real peers and readers used by the tests
    dante-server tinyproxy stunnel4 openssl poppler-utils qpdf libxml2-utils
    # desktop entries checked by the install test
    desktop-file-utils
    # the desktop scenarios: a real X server, real input through XTest, a small window manager
    # for focus and placement, and the icon theme the tool bars fall back on
    xvfb xauth xdotool x11-utils openbox adwaita-icon-theme
    # the clipboard a scenario reads back
    xclip
    # a test's own picture of its X server (Xlib)
    libx11-dev
    # the window manager's name and the window type boxes give openbox (xcb)
    libxcb1-dev
    # service names (/etc/services) for port texts such as "http"
    netbase
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages (run as root to install): ${missing[*]}" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# Services such as danted must not start at install time: tests start their own copies.
policy=/usr/sbin/policy-rc.d
created_policy=0
if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' > "$policy"
    chmod +x "$policy"
    created_policy=1
fi
apt-get install -y -q --no-install-recommends "${missing[@]}"
[ "$created_policy" -eq 1 ] && rm -f "$policy"
exit 0
