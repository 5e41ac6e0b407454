#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, when any is
# missing: with apt-get as root, otherwise it prints the line to run and stops.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libncurses-dev libvterm-dev libgtest-dev
          libbenchmark-dev clang libclang-rt-14-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "korvin needs these Debian packages; install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
