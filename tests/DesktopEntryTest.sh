#!/usr/bin/env bash
# Validates desktop entries with the freedesktop.org validator, as desktops and packaging checks
# read them; exits 77 (skipped) when desktop-file-validate is not installed.
# Usage: DesktopEntryTest.sh ENTRY...
set -uo pipefail

if ! command -v desktop-file-validate >/dev/null; then
    echo "desktop-file-validate is not installed (package desktop-file-utils): skipped"
    exit 77
fi

failures=0
for entry in "$@"; do
    # The validator exits 0 on hints too; any message at all means the entry needs a look.
    messages="$(desktop-file-validate "$entry" 2>&1)"
    status=$?
    if [ "$status" -ne 0 ] || [ -n "$messages" ]; then
        echo "FAIL: $entry: $messages" >&2
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "desktop entries valid: $*"
