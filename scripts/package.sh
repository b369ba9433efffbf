#!/usr/bin/env bash
# Builds the Debian package build-package/brevasto_VERSION_ARCH.deb: the program alone,
# without tests, with Debian's hardening flags, stripped, its dependencies computed.
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-dev and file: CPack's computing of the libraries' packages (dpkg-shlibdeps).
scripts/deps.sh cmake g++ make qt6-base-dev libjpeg62-turbo-dev libxkbcommon-dev libfontconfig-dev dpkg-dev file
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CXXFLAGS $CPPFLAGS" # CMake reads no CPPFLAGS
cmake -S . -B build-package -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build-package -j2
(cd build-package && cpack -G DEB)
