#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs what a fresh Debian 12 machine lacks, then configures and
# builds. Source it; it defines functions only.

CORVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORVANE_BUILD_DIR="${CORVANE_BUILD_DIR:-$CORVANE_ROOT/build}"
CORVANE_SANITIZE_BUILD_DIR="${CORVANE_SANITIZE_BUILD_DIR:-$CORVANE_ROOT/build-asan}"
CORVANE_FUZZ_BUILD_DIR="${CORVANE_FUZZ_BUILD_DIR:-$CORVANE_ROOT/build-fuzz}"

# ccache (used when installed) sees paths inside the checkout as relative ones, so that a second
# clone of the repository, or one in another folder, reuses what the first compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$CORVANE_ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

CORVANE_PACKAGES=(
    build-essential cmake pkg-config ccache git patch
    juce-modules-source juce-tools
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev
    libxrandr-dev libxcursor-dev libxcomposite-dev libgl-dev libpng-dev libjpeg-dev libflac-dev
    libfftw3-dev libsndfile1-dev libgtest-dev libbenchmark-dev libjack-jackd2-dev libhwy-dev
    liblilv-dev lv2-dev sordi
    xvfb xauth desktop-file-utils jackd2 clang-format
    clang-14 libfuzzer-14-dev libclang-rt-14-dev
)

corvane_install_missing_packages()
{
    local missing=()
    local package
    for package in "${CORVANE_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

corvane_build()
{
    cmake -S "$CORVANE_ROOT" -B "$CORVANE_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
    cmake --build "$CORVANE_BUILD_DIR" --parallel "$(nproc)" "$@"
}

# The unit tests, the render tool and the fuzz targets' corpus replays under a sanitizer (address:
# AddressSanitizer with UndefinedBehaviorSanitizer; thread: ThreadSanitizer), in a build directory of
# their own, which the function prints; optimised, so that the DSP tests run at a bearable speed.
corvane_build_sanitized()
{
    local kind="$1"
    local dir="$CORVANE_ROOT/build-tsan"
    [ "$kind" = address ] && dir="$CORVANE_SANITIZE_BUILD_DIR"
    # Runs inside a command substitution, where errexit does not apply: each step stops it itself.
    cmake -S "$CORVANE_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_SANITIZE="$kind" >&2 || return 1
    cmake --build "$dir" --parallel "$(nproc)" --target corvane_tests corvane_render corvane_fuzz_state corvane_fuzz_audio >&2 || return 1
    echo "$dir"
}

# The libFuzzer targets, built with clang in a build directory of their own.
corvane_build_fuzzers()
{
    CC=clang-14 CXX=clang++-14 cmake -S "$CORVANE_ROOT" -B "$CORVANE_FUZZ_BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_FUZZ=ON
    cmake --build "$CORVANE_FUZZ_BUILD_DIR" --parallel "$(nproc)" --target "$@"
}
