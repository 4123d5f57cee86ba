#!/usr/bin/env bash
# Checks the built LV2 bundle's description against the LV2 specifications installed on the system,
# as lv2_validate does for any bundle: every error there is a host that may misread the plug-in.
# Usage: Lv2ValidateTest.sh BUNDLE_DIR. Exits 77 (skipped) when the validator is not installed.
set -euo pipefail

bundle="$1"
if ! command -v lv2_validate >/dev/null || ! command -v sord_validate >/dev/null; then
    echo "lv2_validate is not installed (packages lv2-dev and sordi): skipped"
    exit 77
fi

report="$(lv2_validate "$bundle"/*.ttl 2>&1)" || { echo "$report"; exit 1; }
echo "$report"
if grep -q '^error:' <<<"$report"; then
    exit 1
fi
grep -q 'Found 0 errors' <<<"$report"
