#!/usr/bin/env bash
# Fails when a source file of ours differs from the repository's .clang-format, and names it.
# CI runs it before the tests. Fix a failure with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/common.sh
corvane_install_missing_packages
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
echo "every source file follows .clang-format"
