#!/usr/bin/env bash
# Runs the stand-alone app as a player starts it, each time in a fresh home: the command line's
# help and errors, the input live on the first start, a muted input remembered, and a preset from
# the command line kept in the settings when the app quits. Needs a display (run under xvfb-run).
# Usage: StandaloneAppTest.sh APP_BINARY
set -uo pipefail

app="$1"
scratch="$(mktemp -d)"
app_pid=""
cleanup() { [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null; rm -rf -- "$scratch"; }
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

settings_value() { sed -n "s/.*<VALUE name=\"$2\" val=\"\([^\"]*\)\".*/\1/p" "$1/.config/Corvane.settings" 2>/dev/null; }

# Starts the app in the home $1 with the remaining arguments, lets it settle, quits it with Ctrl-C.
run_app()
{
    local home="$1"
    shift
    HOME="$home" XDG_DATA_HOME="$home/data" "$app" "$@" >"$home/app.log" 2>&1 &
    app_pid=$!
    sleep 3
    kill -INT "$app_pid" 2>/dev/null
    local waited=0
    while kill -0 "$app_pid" 2>/dev/null && [ "$waited" -lt 50 ]; do sleep 0.2; waited=$((waited + 1)); done
    kill -0 "$app_pid" 2>/dev/null && fail "the app did not quit on Ctrl-C"
    wait "$app_pid" 2>/dev/null
    app_pid=""
}

# --- Command line -----------------------------------------------------------------------------
help="$("$app" --help)" || fail "--help exits with $?"
grep -q -- "--preset NAME-or-FILE" <<<"$help" || fail "--help does not describe --preset"
grep -q "Tame Harsh High-Gain" <<<"$help" || fail "--help does not list the factory presets"

for arguments in "--frobnicate" "--preset" "--preset No-Such-Preset"; do
    # shellcheck disable=SC2086
    HOME="$scratch" "$app" $arguments >"$scratch/out" 2>"$scratch/err"
    status=$?
    [ "$status" -eq 2 ] || fail "'corvane $arguments' exits with $status, expected 2"
    grep -q "^corvane: " "$scratch/err" || fail "'corvane $arguments' prints no error: $(cat "$scratch/err")"
done
[ -e "$scratch/.config/Corvane.settings" ] && fail "a refused command line wrote settings"

# --- First start: the input plays -------------------------------------------------------------
home="$scratch/first"
mkdir -p "$home"
run_app "$home"
[ "$(settings_value "$home" shouldMuteInput)" = "0" ] || fail "the first start mutes the input: $(cat "$home/.config/Corvane.settings")"
default_state="$(settings_value "$home" filterState)"
[ -n "$default_state" ] || fail "no state saved on Ctrl-C"

# --- A player's mute is remembered ------------------------------------------------------------
home="$scratch/muted"
mkdir -p "$home/.config"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="shouldMuteInput" val="1"/>\n</PROPERTIES>\n' \
    >"$home/.config/Corvane.settings"
run_app "$home"
[ "$(settings_value "$home" shouldMuteInput)" = "1" ] || fail "the player's mute was forgotten"

# --- A preset from the command line is the state the app keeps --------------------------------
home="$scratch/preset"
mkdir -p "$home"
run_app "$home" --preset "tame harsh high-gain"
preset_state="$(settings_value "$home" filterState)"
[ -n "$preset_state" ] && [ "$preset_state" != "$default_state" ] || fail "the app did not keep the preset: $(cat "$home/app.log")"

[ "$failures" -eq 0 ] || exit 1
echo "stand-alone app: command line, input, mute and preset all good"
