#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the kit needs.
# Safe to run again: it only calls apt-get when a package is missing.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ make pkg-config git ccache mold
    # the layout check of the sources
    clang-format
    # libraries
    qt6-base-dev libx11-dev libboost-regex-dev libre2-dev liblzo2-dev zlib1g-dev
    # run time: the desktop opener of web and mail addresses
    xdg-utils
    # tests: GoogleTest, the ColdFire cross tools that build test applications, an independent
    # MIDI parser, libFuzzer (clang), a display server and a key and mouse driver for trying the
    # windowed programs
    libgtest-dev libgmock-dev gcc-m68k-linux-gnu binutils-m68k-linux-gnu libc6-dev-m68k-cross midicsv
    clang libclang-rt-14-dev xvfb xauth xdotool fontconfig fonts-dejavu-core
    # benchmarks
    xxd time
    # editor tests: printed pages read back from PDF
    poppler-utils
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f '${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo_cmd=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
