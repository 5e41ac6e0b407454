#!/usr/bin/env bash
# deps.sh run|test: installs the Debian packages that one set needs, when any
# is missing: with apt-get as root, otherwise it prints the line to run and
# stops. "run" is what building and running korvin needs; "test" adds what
# the tests, benchmarks, fuzz targets and package checks need.
set -euo pipefail

# Building and running.
run_packages=(
  g++
  cmake
  ninja-build
  pkg-config
  libncurses-dev     # ncursesw
  libcairo2-dev      # korvin-table draws its residual plot with cairo
  fonts-dejavu-core  # the plot's lettering
  libudunits2-dev    # korvin-table reads the units of raw columns with UDUNITS-2
  zlib1g-dev         # korvin-table reads gzip-compressed input
)

# Added by the tests, one package a line.
test_packages=(
  libgtest-dev
  libbenchmark-dev
  libvterm-dev       # the end-to-end tests render the real terminal output
  clang
  libclang-rt-dev    # libFuzzer and the sanitizer runtimes of the default clang
  dpkg-dev           # dpkg-shlibdeps, for the Depends field of the package
  file               # cpack finds the executables to strip and scan with it
  lintian
  python3-fluids     # reference discharge coefficients
  librsvg2-bin       # rsvg-convert, to check korvin-table's plots render
  poppler-utils      # pdftoppm and pdftotext, to check korvin-table's PDF plots
  faketime           # the error pause across a change of the local clock
  tzdata             # Europe/Berlin for that test
)

case "${1:-}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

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
  echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
