#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them. Exits non-zero when a target fails.
#   scripts/fuzz.sh                          every target over its seed corpus and a fixed number
#                                            of mutations of it: a quick check of the fuzzing build
#   scripts/fuzz.sh TARGET [libFuzzer args]  one target (state or audio) with libFuzzer's own arguments,
#                                            e.g. -runs=1000000 or -max_total_time=600
# New inputs go to a scratch directory; the seed corpus in tests/fuzz/corpus/TARGET stays as it is.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

FUZZ_TARGETS=(state audio)
REGRESSION_RUNS=20000

run_target()
{
    local name="$1"
    shift
    local scratch
    scratch="$(mktemp -d)"
    echo "Fuzzing $name $*"
    "$CORVANE_FUZZ_BUILD_DIR/corvane_fuzz_$name" "$scratch" "$CORVANE_ROOT/tests/fuzz/corpus/$name" "$@"
    rm -rf "$scratch"
}

corvane_install_missing_packages

if [ $# -gt 0 ]; then
    target="$1"
    shift
    corvane_build_fuzzers "corvane_fuzz_$target"
    run_target "$target" "$@"
    exit 0
fi

corvane_build_fuzzers "${FUZZ_TARGETS[@]/#/corvane_fuzz_}"
for target in "${FUZZ_TARGETS[@]}"; do
    run_target "$target" -runs="$REGRESSION_RUNS" -seed=1
done
echo "Every fuzz target ran $REGRESSION_RUNS inputs without a finding."
