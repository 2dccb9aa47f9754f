#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the programs need, when they are missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-format clang-tidy clang libclang-rt-14-dev
  libncurses-dev libtermkey-dev libchafa-dev libglib2.0-dev libpng-dev zlib1g-dev libcli11-dev console-data
  libsleef-dev libcairo2-dev fonts-dejavu-core libfftw3-dev libnlopt-dev libgtest-dev libgmock-dev libbenchmark-dev
  ngspice tmux python3 python3-numpy python3-scipy
  dpkg-dev lintian file bash-completion libxml2-utils poppler-utils
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Some packages are missing. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installing the Debian packages the build needs: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
