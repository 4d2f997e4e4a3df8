#!/usr/bin/env bash
# Installs the Debian packages that one use of the project needs, and only those that
# are missing; quick and silent when everything is present.
#
#   scripts/ensure-deps.sh run     the runtime, the tools and the sample game
#   scripts/ensure-deps.sh test    the above, and the tests and sanitizer builds
#   scripts/ensure-deps.sh bench   the above, and the benchmarks with their peer libraries
#
# With TOVREL_NO_INSTALL=1 nothing is installed: missing packages are listed and the
# script fails.
set -euo pipefail

use=${1:-test}

run_packages=(
    build-essential
    cmake
    ninja-build
    pkg-config
    zlib1g-dev
    libpng-dev
    libsdl2-dev
    libogg-dev
    libvorbis-dev
    libimgui-dev
    libfreetype-dev
    libfontconfig-dev
    fonts-ipafont-gothic
    fonts-ipafont-mincho
    fonts-noto-cjk
    libavformat-dev
    libavcodec-dev
    libswscale-dev
    libswresample-dev
    libavutil-dev
    ffmpeg
)
test_packages=(
    clang
    libclang-rt-dev
    clang-format
    libgtest-dev
    libgmock-dev
    xvfb
    xauth
    sox
)
bench_packages=(
    libbenchmark-dev
    liblua5.4-dev
    libpixman-1-dev
    inotify-tools
)

case "$use" in
run) packages=("${run_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
bench) packages=("${run_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}") ;;
*)
    echo "usage: $0 [run|test|bench]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ "${TOVREL_NO_INSTALL:-0}" == 1 ]]; then
    echo "ensure-deps: missing ${missing[*]} (not installed: TOVREL_NO_INSTALL=1)" >&2
    exit 1
fi
echo "ensure-deps: installing ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
