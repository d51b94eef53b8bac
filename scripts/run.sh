#!/usr/bin/env bash
# Installs what is missing, builds the program (only the program: the tests are built by
# scripts/test.sh), and runs kuaishou-dl with the options given.
# The program reads config.yaml from its own folder (build/); a config.yaml at the top of
# the repository is linked there when build/ has none.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_TARGETS=kuaishou-dl scripts/build.sh
if [ -f config.yaml ] && [ ! -e build/config.yaml ]; then
  ln -s ../config.yaml build/config.yaml
fi
exec build/kuaishou-dl "$@"
