#!/usr/bin/env bash
# Builds everything and runs the whole test suite. Exits non-zero on any failure.
#   scripts/test.sh [ctest arguments]                    the normal build and every test
#   scripts/test.sh --sanitize [ctest arguments]         the unit tests and the render tool under
#                                                        AddressSanitizer and UndefinedBehaviorSanitizer
#   scripts/test.sh --sanitize-thread [ctest arguments]  the same under ThreadSanitizer, e.g. with
#                                                        -R Concurrency
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

corvane_install_missing_packages

case "${1:-}" in
    --sanitize | --sanitize-thread)
        kind=address
        [ "$1" = --sanitize-thread ] && kind=thread
        shift
        # Assigned first, so that a failed build stops the script here.
        build_dir="$(corvane_build_sanitized "$kind")"
        cd "$build_dir"
        export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=1}"
        export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
        export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
        exec ctest --output-on-failure --timeout 900 -L unit "$@"
        ;;
esac

corvane_build
cd "$CORVANE_BUILD_DIR"
ctest --output-on-failure --timeout 600 "$@"
