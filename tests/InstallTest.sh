#!/usr/bin/env bash
# Installs into a fresh home with scripts/install.sh and into a fresh prefix with cmake --install,
# checks every file a user or a packager expects, has a host load the installed plug-ins, renders
# a factory preset with the installed renderer, and checks that --uninstall leaves nothing behind.
# Usage: InstallTest.sh BUILD_DIR HOST_TESTS_BINARY
set -euo pipefail

build_dir="$1"
host_tests="$2"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf -- "$scratch"' EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expect_file() { [ -f "$1" ] || fail "missing $1"; }
expect_executable() { [ -x "$1" ] || fail "not executable: $1"; }

expected_presets="$(find "$root/presets" -name '*.corvane' | wc -l)"

check_layout()
{
    local vst3="$1" lv2="$2" bin="$3" share="$4"
    expect_file "$vst3/Corvane.vst3/Contents/x86_64-linux/Corvane.so"
    expect_file "$lv2/Corvane.lv2/manifest.ttl"
    expect_file "$lv2/Corvane.lv2/libCorvane.so"
    expect_executable "$bin/corvane"
    expect_executable "$bin/corvane-render"
    expect_file "$share/applications/corvane.desktop"
    expect_file "$share/icons/hicolor/256x256/apps/corvane.png"
    local presets
    presets="$(find "$share/corvane/presets" -name '*.corvane' 2>/dev/null | wc -l)"
    [ "$presets" -eq "$expected_presets" ] || fail "$presets presets installed in $share, expected $expected_presets"
    # A PNG's header holds its width and height at bytes 16 to 23.
    local size
    size="$(od -An -tx1 -j16 -N8 "$share/icons/hicolor/256x256/apps/corvane.png" 2>/dev/null | tr -d ' \n')"
    [ "$size" = "0000010000000100" ] || fail "the icon is not a 256 x 256 PNG"
}

# An LV2 host also scans ~/.lv2, where the user may keep another Corvane under the same URI: the
# host runs with the install's home (or an empty one), so that it finds the copy under test.
check_hosts_load()
{
    HOME="$3" CORVANE_VST3_SEARCH_DIR="$1" CORVANE_LV2_SEARCH_DIR="$2" \
        "$host_tests" --gtest_filter='*HostedInstalledPluginTest*' >"$scratch/host.log" 2>&1 \
        || { cat "$scratch/host.log"; fail "a host could not load the plug-ins installed in $1 and $2"; }
    grep -q "SKIPPED" "$scratch/host.log" && fail "installed plug-in test skipped"
    return 0
}

# --- For the user: a fresh home, nothing in it before. -------------------------------------------
home="$scratch/home"
mkdir "$home"
(
    unset XDG_DATA_HOME
    HOME="$home" CORVANE_BUILD_DIR="$build_dir" bash "$root/scripts/install.sh" --no-build >"$scratch/install.log"
) || { cat "$scratch/install.log"; fail "install.sh failed"; }

check_layout "$home/.vst3" "$home/.lv2" "$home/.local/bin" "$home/.local/share"
grep -qx "Exec=\"$home/.local/bin/corvane\"" "$home/.local/share/applications/corvane.desktop" \
    || fail "desktop entry does not start the installed app"
check_hosts_load "$home/.vst3" "$home/.lv2" "$home"
# The entry with the installer's absolute Exec path is as valid as the packaged one.
if command -v desktop-file-validate >/dev/null; then
    bash "$root/tests/DesktopEntryTest.sh" "$home/.local/share/applications/corvane.desktop" >/dev/null \
        || fail "the installed desktop entry does not validate"
fi

# The installed renderer reads an installed factory preset.
HOME="$home" "$home/.local/bin/corvane-render" --state "$home/.local/share/corvane/presets/Tame Harsh High-Gain.corvane" \
    --out "$scratch/preset.wav" >/dev/null || fail "installed renderer cannot render an installed preset"
expect_file "$scratch/preset.wav"

# A second install replaces the first; uninstall then removes every trace of both.
(HOME="$home" CORVANE_BUILD_DIR="$build_dir" bash "$root/scripts/install.sh" --no-build >/dev/null) || fail "reinstall failed"
(HOME="$home" bash "$root/scripts/install.sh" --uninstall >/dev/null) || fail "uninstall failed"
left="$(find "$home" -mindepth 1)"
[ -z "$left" ] || fail "uninstall left behind: $left"

# A preset of the user's own survives an uninstall, and nothing else does.
(HOME="$home" CORVANE_BUILD_DIR="$build_dir" bash "$root/scripts/install.sh" --no-build >/dev/null) || fail "install failed"
own="$home/.local/share/corvane/presets/My Own.corvane"
touch "$own"
(HOME="$home" bash "$root/scripts/install.sh" --uninstall >/dev/null) || fail "uninstall failed"
[ "$(find "$home" -type f)" = "$own" ] || fail "uninstall should leave exactly the user's own preset: $(find "$home" -type f)"

# --- For packagers: cmake --install into a prefix. -----------------------------------------------
prefix="$scratch/prefix"
cmake --install "$build_dir" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
check_layout "$prefix/lib/vst3" "$prefix/lib/lv2" "$prefix/bin" "$prefix/share"
grep -qx "Exec=corvane" "$prefix/share/applications/corvane.desktop" || fail "packaged desktop entry should start corvane from PATH"
mkdir "$scratch/empty-home"
check_hosts_load "$prefix/lib/vst3" "$prefix/lib/lv2" "$scratch/empty-home"

[ "$failures" -eq 0 ] || exit 1
echo "install, host load and uninstall: all good"
