#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests, the benchmarks and the sample game
# need, and only those that are missing. Quick and silent when everything is present.
set -euo pipefail

packages=(
    build-essential
    cmake
    ninja-build
    pkg-config
    clang
    libclang-rt-14-dev
    clang-format
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    zlib1g-dev
    libpng-dev
    liblua5.4-dev
    libsdl2-dev
    libimgui-dev
    libfreetype-dev
    libfontconfig-dev
    fonts-ipafont-gothic
    fonts-ipafont-mincho
    fonts-noto-cjk
    xvfb
    xauth
    libpixman-1-dev
    libswscale-dev
    libavutil-dev
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "ensure-deps: installing ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
