#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libgl1-mesa-dri
  libstb-dev fonts-dejavu-core libglm-dev libbullet-dev libsqlite3-dev
  nlohmann-json3-dev libcli11-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  clang libclang-rt-14-dev
)
source "$(dirname "$0")/lib/packages.sh"
install_packages "${packages[@]}"
