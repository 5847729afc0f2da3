#!/usr/bin/env bash
# Builds the emulator and the add-in, then runs the bundled sample scenario.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target kelmar holetable
exec build/default/bin/kelmar "$@"
