#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks for building and testing; does nothing when all is there.
set -euo pipefail

packages=(cmake ninja-build ccache g++ g++-multilib qemu-user googletest libbenchmark-dev
          nlohmann-json3-dev libcli11-dev clang libclang-rt-14-dev librsvg2-bin libpng-dev)
# The Windows cross build and Wine when all presets, or the windows preset among them, are asked for.
if [[ -z "${PRESETS:-}" || " ${PRESETS} " == *" windows "* ]]; then
    packages+=(mingw-w64 wine64)
fi
# Tools a script needs for itself only (valgrind for scripts/valgrind.sh), named by that script.
packages+=(${EXTRA_PACKAGES:-})

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
