#!/usr/bin/env bash
# Builds everything and runs the whole test suite. Exits non-zero on any failure.
#   scripts/test.sh [ctest arguments]             the normal build and every test
#   scripts/test.sh --sanitize [ctest arguments]  the unit tests and the render tool under
#                                                 AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

corvane_install_missing_packages

if [ "${1:-}" = "--sanitize" ]; then
    shift
    corvane_build_sanitized
    cd "$CORVANE_SANITIZE_BUILD_DIR"
    export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    exec ctest --output-on-failure --timeout 900 -L unit "$@"
fi

corvane_build
cd "$CORVANE_BUILD_DIR"
ctest --output-on-failure --timeout 600 "$@"
